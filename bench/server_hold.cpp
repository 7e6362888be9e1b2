// The score server while hostile clients hold connections: how long an
// honest request takes, and what the held connections cost in memory.
//   quenk_server_hold [--idle N] [--slow N] [--requests N]
// N idle keep-alive connections (each answered once, then left open), N slow
// clients sending a header byte every 4 s, then honest requests one after
// another on fresh connections: their latency percentiles, and the server
// process's resident memory before and after the connections opened.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "server/http/http_server.h"
#include "server/score_api.h"
#include "server/score_service.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/raw_connection.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kSlowByteEvery = 4s;
constexpr auto kAnswerWithin = 30s;

// Server and clients share this process, so the figure covers both ends of each connection.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return 0;
}

// HTTP/1.1 with no "Connection: close", so the connection stays open after the answer. It is 41
// bytes, so a slow client at 4 s a byte would need 164 s to send it all.
const std::string kHealth = "GET /api/health HTTP/1.1\r\nHost: bench\r\n\r\n";

}  // namespace

int main(int argc, char** argv) {
  int idleCount = 2000, slowCount = 200, requests = 50;
  // Options are read in pairs of name and value. A last name without a value is passed over, and
  // so is an unknown pair.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--idle")) idleCount = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--slow")) slowCount = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--requests")) requests = std::atoi(argv[i + 1]);
  }
  const std::string db = "/tmp/quenk-server-hold-" + std::to_string(getpid()) + ".sqlite";
  auto store = OpenScoreStore(db);
  ServiceOptions options;
  options.gameVersion = kFakeGameVersion;
  ScoreService service(*store, FakeVerify, options);
  HttpRouter router;
  AddScoreRoutes(router, service);
  HttpLimits limits;
  limits.maxConnectionsPerAddress = 0;  // every client here is 127.0.0.1
  HttpServer server(router, limits);
  // Port 0 lets the system choose a free port, which the clients then get from server.port(). An
  // empty string means success.
  if (const std::string error = server.Listen("127.0.0.1", 0); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The server runs on a thread of its own, as this one goes on to play the clients.
  std::thread serving([&] { server.Run(); });
  const long before = ResidentKb();

  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < idleCount; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port()));
    // Waiting for each answer shows that the server has really taken up the connection before it
    // counts as held.
    if (!idle.back()->Send(kHealth) || !idle.back()->Read(kAnswerWithin)) {
      std::fprintf(stderr, "idle connection %d was not answered\n", i);
      return 1;
    }
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < slowCount; ++i)
    slow.emplace_back([&] {
      RawConnection connection(server.port());
      for (char c : kHealth) {
        if (!connection.Send(std::string_view(&c, 1))) return;
        // The 4 s wait is cut into 100 ms steps so that a raised stop flag ends the thread soon.
        for (auto waited = 0ms; waited < kSlowByteEvery && !stop; waited += 100ms)
          std::this_thread::sleep_for(100ms);
        if (stop) return;
      }
    });
  // Time for the slow clients to connect and send their first byte before memory is read.
  std::this_thread::sleep_for(1s);
  const long held = ResidentKb();

  std::vector<double> ms;
  int unanswered = 0;
  for (int i = 0; i < requests; ++i) {
    // The clock starts before the connection is made, so connecting is part of the latency.
    const auto start = Clock::now();
    RawConnection connection(server.port());
    const auto answer = connection.Send(kHealth) ? connection.Read(kAnswerWithin) : std::nullopt;
    if (!answer || answer->status != 200) {
      // Requests that failed are counted apart and leave no time in the percentiles.
      ++unanswered;
      continue;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  // The index is rounded down: of 50 times, p50 is index 24 and p99 index 48.
  const auto at = [&](double q) { return ms.empty() ? 0 : ms[size_t(q * (ms.size() - 1))]; };
  std::printf(
      "%d idle, %d slow connections held: honest requests p50 %.2f ms, p99 %.2f ms, "
      "max %.2f ms, %d unanswered of %d\n",
      idleCount, slowCount, at(0.5), at(0.99), ms.empty() ? 0 : ms.back(), unanswered, requests);
  std::printf(
      "resident memory: %ld kB before, %ld kB holding them (%.1f kB a connection, "
      "clients included)\n",
      before, held, double(held - before) / std::max(1, idleCount + slowCount));
  // The slow clients are told to stop and joined while the server still runs; then the server is
  // stopped, and its thread can be joined.
  stop = true;
  for (auto& thread : slow) thread.join();
  server.Stop();
  serving.join();
  // SQLite may leave journal files beside the database, so those names are removed as well.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((db + suffix).c_str());
}
