// Live games watched: N games stream a kept game's chunks at the speed of
// play (22 ticks, about 2 s, a chunk) to a real quenk-server process, each
// proved as it goes by its live replay; M watchers follow them over
// server-sent events, spread over many loopback addresses (the server
// limits watchers per address). Reports a watcher's lag (from a chunk's
// sending to its arrival) p50 and p99, the server's CPU (its live replays
// included) and memory per watcher, and the bytes a watcher takes a minute.
//
//   quenk_live_watch [GAMES=20] [WATCHERS=2000] [SECONDS=60] [postgres]
// With `postgres` (under scripts/with-postgres run), two servers share one
// PostgreSQL database: the games are sent to the first, every watcher
// follows them on the second, which hears of them through the database.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/recording/stream_format.h"
#include "tests/server/server_process.h"
#include "tests/server/test_postgres.h"

namespace {

using Clock = std::chrono::steady_clock;
// At the game's 90 ms tick, 22 ticks are 1980 ms of play, which is why a chunk goes out every 2000
// ms.
constexpr int kTicksPerChunk = 22;
constexpr auto kChunkEvery = std::chrono::milliseconds(2000);
constexpr int kWatchersPerAddress = 16;  // the server's limit
// Two games to an address, so 20 games are sent from 10 addresses.
constexpr int kGamesPerAddress = 2;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Stream {
  std::string header;
  std::vector<std::string> chunks;
};

// Turns a kept recording into what a live player would send: an encoded header, then the answers
// re-encoded in order and cut into chunks. A file that cannot be decoded throws, which ends the
// program.
Stream StreamOf(const std::string& path) {
  Recording recording;
  std::string reason;
  if (!DecodeRecording(ReadFile(path), recording, reason)) throw std::runtime_error(reason);
  // The header gets the present time in Unix seconds, so the stream presents itself as a game
  // begun now.
  recording.header.playedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  Stream stream{EncodeStreamHeader(recording.header), {}};
  AnswerReader reader(recording.answers);
  Answer answer{};
  std::string chunk;
  int ticks = 0;
  while (reader.Next(answer)) {
    AppendAnswer(chunk, answer);
    // A pause counts as one tick, and the cut comes right after it, so the answers before a pause
    // travel with it. A recording of 50 pauses gives two chunks, cut after pauses 22 and 44. The
    // exchange leaves the chunk empty for the next one.
    if (answer.kind == Answer::Kind::Pause && ++ticks % kTicksPerChunk == 0)
      stream.chunks.push_back(std::exchange(chunk, {}));
  }
  return stream;  // the last, partial chunk and the end are never sent
}

int Connect(const std::string& source, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(uint16_t(port));
  const int one = 1;
  // Without this, small writes could be held back until earlier data is acknowledged, and that
  // wait would show up in the lag.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The bind must come before the connect, as it sets the address the server sees. The port is
  // left zero, so the system picks a free one.
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One request on a connection of its own; the answer's body ("" on failure).
std::string Post(const std::string& source, int port, const std::string& path,
                 const std::string& headers, const std::string& body,
                 const std::string& method = "POST") {
  const int fd = Connect(source, port);
  if (fd < 0) return "";
  // "Connection: close" has the server end the connection after its answer, and that end is what
  // stops the recv loop below. Each line in the extra headers must bring its own line ending.
  const std::string request = method + " " + path +
                              " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n" + headers +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, size_t(n));
  close(fd);
  // The body starts four characters on, past the blank line. The status is not looked at, so
  // callers judge success by what the body holds.
  const size_t start = answer.find("\r\n\r\n");
  return start == std::string::npos ? "" : answer.substr(start + 4);
}

std::string Address(int block, int index) {
  return "127.0." + std::to_string(block + index / 250) + "." + std::to_string(1 + index % 250);
}

// Seconds of CPU the process and its children still running have used.
double CpuSeconds(pid_t server) {
  double total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name sits in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last one.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    long ppid = 0;
    fields >> state >> ppid;
    const long pid = std::atol(entry.path().filename().c_str());
    if (pid != server && ppid != server) continue;
    std::string skip;
    // Nine fields lie between the parent's pid and the user and system times.
    for (int i = 0; i < 9; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    // The times are in clock ticks: at 100 a second, 250 ticks are 2.5 s.
    total += (user + system) / double(sysconf(_SC_CLK_TCK));
  }
  return total;
}

// Resident memory in kB as the kernel reports it, or 0 if the process is gone or its status has no
// such line.
double RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6);
  return 0;
}

struct Watcher {
  int fd = -1;
  int game = 0;
  std::string pending;  // a line not yet whole
};

// Takes a copy, so sorting leaves the caller's order alone. With 200 values, p 0.5 reads index
// 100, and p 1.0 would read index 200 but is held to 199, the largest. No values give 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 20;
  const int watchers = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  // Each watcher holds a socket in this process, so the soft limit on open files is raised to the
  // hard one. This comes before the servers start, since child processes inherit the limit.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  // All games send this one recording; they differ by name, id and key.
  const Stream stream = StreamOf(std::string(QUENK_REPLAY_DIR) + "/time_over.qrec");
  const auto folder =
      std::filesystem::temp_directory_path() / ("live_watch." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The server runs as the tests' user when this runs as root.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  const bool shared = argc > 4 && std::string(argv[4]) == "postgres";
  std::string db = (folder / "scores.sqlite").string();
  if (shared) {
    const auto url = FreshPostgresDatabase();
    if (!url)
      return std::fprintf(stderr, "no PostgreSQL: run under scripts/with-postgres run\n"), 1;
    db = *url;
  }
  const int port = FreePort();
  ServerProcess server(port, {"--db", db});
  if (!server.running()) return std::fprintf(stderr, "the server did not start\n"), 1;
  // The watchers' server: the players' own, or a second one on the database.
  const int watchPort = shared ? FreePort() : port;
  std::optional<ServerProcess> second;
  if (shared) second.emplace(watchPort, std::vector<std::string>{"--db", db});
  if (second && !second->running()) return std::fprintf(stderr, "the second did not start\n"), 1;
  // CPU and memory per watcher are measured on the process that serves the watchers, which in
  // shared mode is not the one that takes the chunks.
  const pid_t watchPid = second ? second->pid() : server.pid();

  std::vector<std::string> ids(static_cast<size_t>(games)), keys(static_cast<size_t>(games));
  // Registers each game by posting its header. The id in the answer names the game in later paths,
  // and the key must accompany its chunks.
  for (int g = 0; g < games; ++g) {
    const auto body = Post(Address(10, g / kGamesPerAddress), port,
                           "/api/live?name=Player" + std::to_string(g), "", stream.header);
    // Parsing without exceptions: a body that is not JSON, including the empty one of a failed
    // request, has no "id" and ends in the message below.
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.contains("id")) return std::fprintf(stderr, "no game: %s\n", body.c_str()), 1;
    ids[size_t(g)] = answer["id"];
    keys[size_t(g)] = answer["key"];
  }
  // The second server lists the games once the database has told it.
  for (int i = 0; shared && i < 100; ++i) {
    // Asks up to 100 times with 100 ms between, so about 10 s of waiting at most.
    const auto listed = nlohmann::json::parse(
        Post(Address(30, 0), watchPort, "/api/live", "", "", "GET"), nullptr, false);
    if (listed.contains("games") && listed["games"].size() == size_t(games)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Taken with the games registered but no watcher connected, so the later difference leaves out
  // what the games cost at this point.
  const double rssBefore = RssKb(watchPid);

  // Every watcher asks for its game's events; one thread reads them all.
  const int poller = epoll_create1(0);
  std::vector<Watcher> all(static_cast<size_t>(watchers));
  for (int w = 0; w < watchers; ++w) {
    Watcher& watcher = all[size_t(w)];
    // Watchers go round the games in turn: 2000 over 20 games is 100 for each.
    watcher.game = w % games;
    watcher.fd = Connect(Address(20, w / kWatchersPerAddress), watchPort);
    if (watcher.fd < 0) return std::fprintf(stderr, "watcher %d cannot connect\n", w), 1;
    const std::string request =
        "GET /api/live/" + ids[size_t(watcher.game)] + "/events HTTP/1.1\r\nHost: bench\r\n\r\n";
    send(watcher.fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The event carries the watcher's index, which leads straight back to its entry. Events are
    // level-triggered, so data beyond one recv is reported again at the next wait.
    epoll_event event{EPOLLIN, {.u32 = uint32_t(w)}};
    epoll_ctl(poller, EPOLL_CTL_ADD, watcher.fd, &event);
  }

  // Bounded by both the recording and the time asked for: 60 s allows 30 chunks at 2000 ms each.
  const size_t chunks =
      std::min(stream.chunks.size(), size_t(seconds * 1000 / kChunkEvery.count()));
  const size_t gameCount = static_cast<size_t>(games);
  // Sized in full before the thread starts, so nothing reallocates while one thread writes times
  // and the other reads them.
  std::vector<std::vector<Clock::time_point>> sent(gameCount,
                                                   std::vector<Clock::time_point>(chunks));
  std::vector<std::atomic<bool>> posted(gameCount * chunks);
  std::atomic<bool> playing{true};
  std::atomic<int> refused{0};
  // A second's head start, so that the main thread is already reading when the first chunk goes
  // out.
  const auto start = Clock::now() + std::chrono::seconds(1);
  std::thread players([&] {
    for (size_t seq = 0; seq < chunks; ++seq) {
      for (int g = 0; g < games; ++g) {
        // The games' chunks spread over each period, as real games' are.
        std::this_thread::sleep_until(start + kChunkEvery * seq + kChunkEvery * g / games);
        // The time is written before the flag that announces it. The reader checks the flag first,
        // so it cannot see a half-written time; swapping the two lines would be a data race.
        // Taking the time here also keeps a late sender's delay out of the lag.
        sent[size_t(g)][seq] = Clock::now();
        posted[size_t(g) * chunks + seq] = true;
        const std::string body =
            Post(Address(10, g / kGamesPerAddress), port,
                 "/api/live/" + ids[size_t(g)] + "/chunks?seq=" + std::to_string(seq),
                 "X-Quenk-Stream-Key: " + keys[size_t(g)] + "\r\n", stream.chunks[seq]);
        // Any answer without "next" counts as refused, and so does the empty body of a failed
        // connection.
        if (body.find("\"next\"") == std::string::npos) ++refused;
      }
    }
    // Gives the last chunks time to reach the watchers before reading stops.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    playing = false;
  });

  std::vector<double> lags;
  size_t bytes = 0;
  const double cpuBefore = CpuSeconds(watchPid);
  const double playersCpuBefore = CpuSeconds(server.pid());
  const auto measured = Clock::now();
  double rssWatched = 0;
  std::vector<epoll_event> events(256);
  char buffer[65536];
  while (playing) {
    // The 100 ms limit lets the loop notice the end of play even when no data arrives.
    const int ready = epoll_wait(poller, events.data(), int(events.size()), 100);
    const auto now = Clock::now();
    for (int i = 0; i < ready; ++i) {
      Watcher& watcher = all[events[size_t(i)].data.u32];
      const ssize_t n = recv(watcher.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        // A closed connection stays readable, so it would wake the loop again and again if left in
        // the poller. Its descriptor is closed after the run.
        epoll_ctl(poller, EPOLL_CTL_DEL, watcher.fd, nullptr);
        continue;
      }
      bytes += size_t(n);
      watcher.pending.append(buffer, size_t(n));
      size_t line = 0, end;
      // TCP may split a line anywhere, so only lines with their newline are handled; the rest
      // waits for the next read.
      while ((end = watcher.pending.find('\n', line)) != std::string::npos) {
        // An event's id line carries the chunk's number, which finds its sending time: "id: 7" is
        // compared with when chunk 7 of this watcher's game was sent.
        if (watcher.pending.compare(line, 4, "id: ") == 0) {
          const size_t seq = std::strtoul(watcher.pending.c_str() + line + 4, nullptr, 10);
          if (seq < chunks && posted[size_t(watcher.game) * chunks + seq])
            lags.push_back(
                std::chrono::duration<double, std::milli>(now - sent[size_t(watcher.game)][seq])
                    .count());
        }
        line = end + 1;
      }
      watcher.pending.erase(0, line);
    }
    // Sampled once, about halfway through, when the watchers are settled; 0 means not yet taken.
    // For 60 s this is after 30 s.
    if (rssWatched == 0 && now - measured > std::chrono::seconds(seconds / 2))
      rssWatched = RssKb(watchPid);
  }
  players.join();
  const double cpu = CpuSeconds(watchPid) - cpuBefore;
  const double playersCpu = CpuSeconds(server.pid()) - playersCpuBefore;
  const double minutes = std::chrono::duration<double>(Clock::now() - measured).count() / 60;
  size_t open = 0;
  for (const Watcher& watcher : all) {
    open += send(watcher.fd, "", 0, MSG_NOSIGNAL) == 0;
    close(watcher.fd);
  }
  std::printf("%d games, %d watchers, %zu chunks each over %.1f min (%d refused)\n", games,
              watchers, chunks, minutes, refused.load());
  // Complete delivery is one lag per chunk per watcher: 30 chunks to 2000 watchers make 60000.
  std::printf("chunks delivered: %zu of %zu\n", lags.size(), chunks * size_t(watchers));
  std::printf("lag p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", Percentile(lags, 0.5),
              Percentile(lags, 0.99), Percentile(lags, 1.0));
  // For example, 6 s of CPU over one minute is 10% of a core, and with 2000 watchers 3 ms each.
  std::printf(
      "server CPU (live replays included): %.2f s over %.1f s = %.1f%% of a core; %.2f ms per "
      "watcher per minute\n",
      cpu, minutes * 60, 100 * cpu / (minutes * 60), 1000 * cpu / watchers / minutes);
  std::printf("server memory: %.0f KB with the games, %.0f KB watched: %.1f KB per watcher\n",
              rssBefore, rssWatched, (rssWatched - rssBefore) / watchers);
  std::printf("bytes per watcher per minute: %.0f\n", double(bytes) / watchers / minutes);
  if (shared)
    std::printf(
        "(two servers on one PostgreSQL: CPU and memory above are the watchers' server's; "
        "the players' server, live replays included: %.2f s = %.1f%% of a core)\n",
        playersCpu, 100 * playersCpu / (minutes * 60));
  server.Kill(SIGTERM);
  std::filesystem::remove_all(folder);
  return 0;
}
