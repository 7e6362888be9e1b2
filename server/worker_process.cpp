/*
 * Starts a worker process joined by two pipes, carries messages over them and ends the worker. A
 * message is an 8-byte length followed by that many bytes, and Transfer moves both parts under one
 * deadline. Verdicts cross as JSON text, written by VerdictText and read back by ParseVerdict. A
 * WorkerProcess filled by SpawnWorker owns its pid and both descriptors until KillWorker closes
 * and reaps them.
 */
#include "server/worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr size_t kLongestMessage = 16 << 20;  // far above any recording or verdict

// Reads or writes all of `size` bytes, waiting at most until `deadline`.
bool Transfer(int fd, char* data, size_t size, bool reading, WorkerClock::time_point deadline) {
  while (size > 0) {
    const bool forever = deadline == WorkerClock::time_point::max();
    // Rounded up, so 0.4 ms left polls for 1 ms instead of counting as expired; -1 makes poll wait
    // without limit.
    const auto left =
        forever
            ? -1
            : std::chrono::ceil<std::chrono::milliseconds>(deadline - WorkerClock::now()).count();
    if (!forever && left <= 0) return false;
    pollfd p{fd, short(reading ? POLLIN : POLLOUT), 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = reading ? read(fd, data, size) : write(fd, data, size);
    // A non-blocking descriptor may still have nothing to give after poll; the loop goes round and
    // checks the deadline again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A read of 0 means the other end has closed, even in the middle of a message.
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

// After a failure part of the message may already be in the pipe, so the stream can't carry
// another one.
bool SendMessage(int fd, std::string_view message, WorkerClock::time_point deadline) {
  char length[8];
  // Lowest byte first: a size of 300 goes out as 44, 1 and six zeros.
  for (int i = 0; i < 8; ++i) length[i] = char(uint64_t(message.size()) >> (8 * i));
  return Transfer(fd, length, 8, false, deadline) &&
         Transfer(fd, const_cast<char*>(message.data()), message.size(), false, deadline);
}

bool ReceiveMessage(int fd, std::string& message, WorkerClock::time_point deadline) {
  unsigned char length[8];
  if (!Transfer(fd, reinterpret_cast<char*>(length), 8, true, deadline)) return false;
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= uint64_t(length[i]) << (8 * i);
  // Checked before the resize, so a garbled length can't ask for a huge allocation.
  if (size > kLongestMessage) return false;
  message.resize(size);
  return Transfer(fd, message.data(), size, true, deadline);
}

bool SpawnWorker(std::vector<std::string> command, WorkerProcess& worker) {
  int request[2], answer[2];
  if (pipe2(request, O_CLOEXEC) != 0) return false;
  if (pipe2(answer, O_CLOEXEC) != 0) {
    close(request[0]);
    close(request[1]);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The copies made by dup2 don't carry O_CLOEXEC, so these two ends stay open in the worker.
  posix_spawn_file_actions_adddup2(&files, request[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, answer[1], STDOUT_FILENO);
  // Nothing else of the server's: a worker that held the listening socket
  // kept the port, and its clients waiting, after the server died.
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and the server ignores SIGPIPE; the worker gets
  // the default back.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);  // the server blocks SIGTERM in its threads
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The worker leads a process group of its own, which KillWorker signals as a whole.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
  // The pointers lead into `command`, which must stay unchanged until the spawn.
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&worker.pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  // While the server held the worker's end of the answer pipe, a dead worker would never show up
  // as end of file.
  close(request[0]);
  close(answer[1]);
  worker.toWorker = request[1];
  worker.fromWorker = answer[0];
  // Never blocked past a deadline by a worker that stopped reading.
  for (int fd : {worker.toWorker, worker.fromWorker})
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (failed) {
    worker.pid = -1;
    KillWorker(worker);
  }
  return !failed;
}

std::string KillWorker(WorkerProcess& worker) {
  for (int* fd : {&worker.toWorker, &worker.fromWorker}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  // Must come before the kill: with a pid of -1 the negated value would name process 1, and with 0
  // the server's own group.
  if (worker.pid <= 0) return "the verifier could not be started";
  kill(-worker.pid, SIGKILL);
  int status = 0;
  // Reaps the worker, so no zombie is left. One that had already died keeps its own status, which
  // the kill doesn't change.
  waitpid(worker.pid, &status, 0);
  worker.pid = -1;
  // SIGKILL is most likely the one sent above; another signal, such as SIGSEGV, is the worker's
  // own crash and is named.
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return std::string("the verifier stopped: ") + strsignal(WTERMSIG(status));
  return "the verifier stopped";
}

// Bytes that aren't valid UTF-8 are replaced in the text, where dump would otherwise throw.
std::string VerdictText(const RunVerdict& v) {
  return json{{"whole", v.whole},
              {"reason", v.reason},
              {"score", v.score},
              {"stage", v.stage},
              {"ticks", v.ticks},
              {"day", v.day},
              {"gameVersion", v.gameVersion},
              {"playedAt", v.playedAt}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

// Throws a json::exception for malformed text, a missing key or a wrong type;
// VerifierWorker::Verify catches it and stops the worker.
RunVerdict ParseVerdict(const std::string& text) {
  const json j = json::parse(text);
  RunVerdict v;
  v.whole = j.at("whole").get<bool>();
  v.reason = j.at("reason").get<std::string>();
  v.score = j.at("score").get<int64_t>();
  v.stage = j.at("stage").get<int32_t>();
  v.ticks = j.at("ticks").get<int64_t>();
  v.day = j.at("day").get<std::string>();
  v.gameVersion = j.at("gameVersion").get<std::string>();
  v.playedAt = j.at("playedAt").get<int64_t>();
  return v;
}
