// The verifier under attack: a quenk-server process (with the stand-in
// verifier) while 16 workers send, from 249 loopback addresses of one /24,
// recordings that cost half a second of replay each and are then refused.
// Meanwhile one honest player (another network) submits runs and one reader
// reads the table; their latencies are what this measures.
//   quenk_verifier_attack [--seconds S] [--attackers N] [--addresses N] [--cpu-ms MS]
//                         [--attack-every-ms MS]
// Unpaced, the attack's connections alone (thousands a second) fill the
// HTTP layer's listen queue; a pace isolates what the verifiers do.
// Each client binds its own source address in 127.0.0.0/8 (all of it is
// loopback on Linux), so the server sees distinct addresses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/server/store_location.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  double seconds = 30;
  int attackers = 16;
  int addresses = 249;
  int cpuMs = 500;
  int attackEveryMs = 0;  // each worker's pace; 0 sends as fast as answers come
};

// One request on a connection of its own from `source`; the status, or -1.
int Exchange(const std::string& source, int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(uint16_t(port));
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int status = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    std::string answer;
    char chunk[4096];
    ssize_t n;
    while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, size_t(n));
    if (answer.starts_with("HTTP/1.1 ")) status = std::atoi(answer.c_str() + 9);
  }
  close(fd);
  return status;
}

// Every request under a name of its own: a claimed name would turn the
// next away before any replay, and the attack must reach the verifiers.
std::string Post(const std::string& body, const std::string& name) {
  return "POST /api/runs?name=" + name +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Content-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kBoardRead =
    "GET /api/board?limit=20 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

struct Measured {
  std::mutex mutex;
  std::vector<double> ms;
  std::map<int, int> statuses;
  void Add(int status, double milliseconds) {
    std::lock_guard lock(mutex);
    ++statuses[status];
    ms.push_back(milliseconds);
  }
};

void Report(const char* what, Measured& m) {
  std::sort(m.ms.begin(), m.ms.end());
  const auto at = [&](double q) { return m.ms.empty() ? 0 : m.ms[size_t(q * (m.ms.size() - 1))]; };
  std::printf("%-20s %6zu   p50 %8.1f ms   p99 %8.1f ms   max %8.1f ms   statuses", what,
              m.ms.size(), at(0.5), at(0.99), m.ms.empty() ? 0 : m.ms.back());
  for (const auto& [status, count] : m.statuses) std::printf(" %d×%d", status, count);
  std::printf("\n");
}

// Sends requests from `source` until the end, at most one per `every`.
void Drive(Clock::time_point end, Clock::duration every, Measured& into,
           const std::function<std::pair<std::string, std::string>(int64_t)>& next, int port) {
  for (int64_t i = 0; Clock::now() < end; ++i) {
    const auto start = Clock::now();
    const auto [source, request] = next(i);
    const int status = Exchange(source, port, request);
    into.Add(status, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_until(start + every);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) s.seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--attackers")) s.attackers = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--addresses")) s.addresses = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--cpu-ms")) s.cpuMs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--attack-every-ms")) s.attackEveryMs = std::atoi(argv[i + 1]);
  }
  const auto folder = std::filesystem::temp_directory_path() / "quenk-verifier-attack";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // As root the server runs as the tests' user, in a folder of its own.
  if (geteuid() == 0)
    if (const passwd* user = getpwnam(kTestServerUser))
      if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) return 1;
  const int port = FreePort();
  ServerProcess server(
      port, {"--db", (folder / "scores.sqlite").string(), "--submissions-per-minute", "120"});
  if (!server.running()) {
    std::fprintf(stderr, "quenk_verifier_attack: the server did not start\n");
    return 1;
  }
  std::printf(
      "verifier attack: %d workers from %d addresses of 127.0.0.0/24, %d ms of replay"
      " each, %.0f s, %u cores\n",
      s.attackers, s.addresses, s.cpuMs, s.seconds, std::thread::hardware_concurrency());
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(s.seconds));
  const int64_t salt = Clock::now().time_since_epoch().count();
  std::atomic<int64_t> sent{0};
  Measured attack, honest, reads;
  std::vector<std::thread> threads;
  for (int w = 0; w < s.attackers; ++w)
    threads.emplace_back([&] {
      Drive(
          end, std::chrono::milliseconds(s.attackEveryMs), attack,
          [&](int64_t) {
            const int64_t n = sent++;
            const std::string source = "127.0.0." + std::to_string(2 + n % s.addresses);
            // Costly, then refused: no version.
            return std::pair(source, Post("FAKE cpu=" + std::to_string(s.cpuMs) +
                                              " nonce=" + std::to_string(salt + n),
                                          "Attack" + std::to_string(n)));
          },
          port);
    });
  threads.emplace_back([&] {
    Drive(
        end, std::chrono::milliseconds(1000), honest,
        [&](int64_t i) {
          return std::pair(std::string("127.1.0.1"), Post(FakeRecording(100 + i, "", salt + i),
                                                          "Honest" + std::to_string(i)));
        },
        port);
  });
  threads.emplace_back([&] {
    Drive(
        end, std::chrono::milliseconds(20), reads,
        [&](int64_t) { return std::pair(std::string("127.2.0.1"), kBoardRead); }, port);
  });
  for (auto& t : threads) t.join();
  Report("attack submissions", attack);
  Report("honest submissions", honest);
  Report("table reads", reads);
  server.Kill(SIGTERM);
  std::filesystem::remove_all(folder);
}
