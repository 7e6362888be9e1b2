// A load driver for the score server: a real server on 127.0.0.1 (in this
// process), clients over HTTP, against SQLite or PostgreSQL.
//   quenk_server_load [--db WHERE] [--seconds S] [--clients N] [--verify FILE]...
// Prints submissions stored per second and table reads per second, with
// latency percentiles. Submissions go through the stand-in verifier, so that
// this measures HTTP and storage (the load needs a new recording for every
// submission); the CPU one real verification costs is measured apart, on
// each recording given with --verify, replayed by the game as the server does.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

#include <nlohmann/json.hpp>

#include "server/http/http_server.h"
#include "server/replay_verifier.h"
#include "server/score_api.h"
#include "server/score_service.h"
#include "tests/server/fake_verifier.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  std::string db;
  double seconds = 5;
  int clients = 4;
  int port = 0;
  std::vector<std::string> recordings;
};

struct Latencies {
  std::mutex mutex;
  std::vector<double> ms;
  std::atomic<int64_t> failures{0};
  void Add(double value) {
    std::lock_guard lock(mutex);
    ms.push_back(value);
  }
};

void Report(const char* what, Latencies& l, double seconds) {
  std::sort(l.ms.begin(), l.ms.end());
  const auto at = [&](double q) { return l.ms.empty() ? 0 : l.ms[size_t(q * (l.ms.size() - 1))]; };
  std::printf(
      "%-12s %8.0f /s   p50 %6.2f ms   p95 %6.2f ms   p99 %6.2f ms   (%zu done, %lld failed)\n",
      what, l.ms.size() / seconds, at(0.5), at(0.95), at(0.99), l.ms.size(),
      static_cast<long long>(l.failures.load()));
}

// Runs `clients` threads calling `request(client, i)` until time is up,
// each on a connection of its own that it keeps.
void Drive(const Settings& s, Latencies& l,
           const std::function<bool(httplib::Client&, int, int64_t)>& request) {
  const auto end = Clock::now() + std::chrono::duration<double>(s.seconds);
  std::vector<std::thread> threads;
  for (int c = 0; c < s.clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client http("127.0.0.1", s.port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      for (int64_t i = 0; Clock::now() < end; ++i) {
        const auto start = Clock::now();
        if (!request(http, c, i)) {
          ++l.failures;
          continue;
        }
        l.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    });
  }
  for (auto& t : threads) t.join();
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Replays the recording for about a second and prints the CPU per replay.
void MeasureVerification(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string recording((std::istreambuf_iterator<char>(in)), {});
  const RunVerifier verify = MakeReplayVerifier(10.0);
  const double start = CpuSeconds();
  int count = 0;
  RunVerdict verdict;
  while (CpuSeconds() - start < 1.0 || count < 3) {
    verdict = verify(recording);
    ++count;
  }
  const double each = (CpuSeconds() - start) / count;
  std::printf("verification %8.2f ms CPU   %6lld ticks   %5zu bytes   score %lld%s   (%s)\n",
              each * 1000, static_cast<long long>(verdict.ticks), recording.size(),
              static_cast<long long>(verdict.score), verdict.whole ? "" : " NOT WHOLE",
              path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--db")) s.db = argv[i + 1];
    if (!std::strcmp(argv[i], "--seconds")) s.seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--clients")) s.clients = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--verify")) s.recordings.push_back(argv[i + 1]);
  }
  for (const std::string& path : s.recordings) MeasureVerification(path);
  if (!s.recordings.empty() && s.seconds == 0) return 0;
  const auto folder = std::filesystem::temp_directory_path() / "quenk-server-load";
  if (s.db.empty()) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    s.db = (folder / "scores.sqlite").string();
  }
  auto store = OpenScoreStore(s.db);
  ServiceOptions options;
  options.gameVersion = kFakeGameVersion;
  options.rates = {1e9, 1e9, 1e9, 1e9};
  ScoreService service(*store, FakeVerify, options);
  HttpRouter router;
  AddScoreRoutes(router, service);
  HttpServer server(router, HttpLimits{});
  if (const std::string error = server.Listen("127.0.0.1", 0); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  s.port = server.port();
  std::thread serving([&] { server.Run(); });

  std::printf("quenk-server load: %s, %d clients, %.0f s a phase\n",
              s.db.starts_with("postgres") ? "PostgreSQL" : "SQLite", s.clients, s.seconds);
  const int64_t salt = Clock::now().time_since_epoch().count();
  Latencies submits, reads;
  // Each client a player: a name of its own (new each time, as a database
  // may be kept), sent with the secret its first run claimed.
  std::vector<std::string> secrets(s.clients);
  Drive(s, submits, [&](httplib::Client& http, int c, int64_t i) {
    const std::string name = "Load " + std::to_string(c) + "." + std::to_string(salt % 1000000);
    httplib::Headers headers;
    if (!secrets[c].empty()) headers.emplace("X-Quenk-Secret", secrets[c]);
    const auto r =
        http.Post("/api/runs?name=" + httplib::detail::encode_query_param(name), headers,
                  FakeRecording((i * 7919 + c) % 100000, "", salt + (int64_t(c) << 40) + i),
                  "application/octet-stream");
    if (r && secrets[c].empty() && r->status == 201)
      secrets[c] = nlohmann::json::parse(r->body).value("secret", "");
    return r && r->status == 201;
  });
  Report("submissions", submits, s.seconds);
  Drive(s, reads, [&](httplib::Client& http, int c, int64_t i) {
    const auto r = http.Get("/api/board?limit=20&offset=" + std::to_string((i + c) % 50 * 20));
    return r && r->status == 200;
  });
  Report("table reads", reads, s.seconds);
  server.Stop();
  serving.join();
  std::filesystem::remove_all(folder);
}
