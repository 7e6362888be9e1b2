#include "server/verifier_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr size_t kLongestMessage = 16 << 20;  // far above any recording or verdict
constexpr double kDeadlineGraceSeconds = 2;   // past the replay's own bound: starting, the pipe

// Reads or writes all of `size` bytes, waiting at most until `deadline`
// (forever when it is max()). False on an error, an end, or the deadline.
bool Transfer(int fd, char* data, size_t size, bool reading, Clock::time_point deadline) {
  while (size > 0) {
    if (deadline != Clock::time_point::max()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd, short(reading ? POLLIN : POLLOUT), 0};
      if (left <= 0 || poll(&p, 1, int(left)) <= 0) return false;
    }
    const ssize_t n = reading ? read(fd, data, size) : write(fd, data, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// A message: its length in 8 bytes (little-endian), then its bytes.
bool Send(int fd, std::string_view message, Clock::time_point deadline) {
  char length[8];
  for (int i = 0; i < 8; ++i) length[i] = char(uint64_t(message.size()) >> (8 * i));
  return Transfer(fd, length, 8, false, deadline) &&
         Transfer(fd, const_cast<char*>(message.data()), message.size(), false, deadline);
}

bool Receive(int fd, std::string& message, Clock::time_point deadline) {
  unsigned char length[8];
  if (!Transfer(fd, reinterpret_cast<char*>(length), 8, true, deadline)) return false;
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= uint64_t(length[i]) << (8 * i);
  if (size > kLongestMessage) return false;
  message.resize(size);
  return Transfer(fd, message.data(), size, true, deadline);
}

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

RunVerdict Refused(std::string reason) {
  RunVerdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

int ServeVerifierWorker(const RunVerifier& verify, int in, int out) {
  std::string recording;
  while (Receive(in, recording, Clock::time_point::max()))
    if (!Send(out, VerdictText(verify(recording)), Clock::time_point::max())) return 1;
  return 0;
}

VerifierWorker::VerifierWorker(std::vector<std::string> command, double deadlineSeconds)
    : command_(std::move(command)), deadlineSeconds_(deadlineSeconds) {
  // A worker that died mid-request must not take the server with it.
  signal(SIGPIPE, SIG_IGN);
  Start();
}

VerifierWorker::~VerifierWorker() {
  Stop();
}

bool VerifierWorker::Start() {
  int request[2], answer[2];
  if (pipe2(request, O_CLOEXEC) != 0) return false;
  if (pipe2(answer, O_CLOEXEC) != 0) {
    close(request[0]);
    close(request[1]);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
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
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);  // the server blocks SIGTERM in its threads
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A group of its own: a kill takes whatever the worker started too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
  for (std::string& arg : command_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  close(request[0]);
  close(answer[1]);
  toWorker_ = request[1];
  fromWorker_ = answer[0];
  // Never blocked past a deadline by a worker that stopped reading.
  for (int fd : {toWorker_, fromWorker_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (failed) {
    pid_ = -1;
    Stop();
  }
  return !failed;
}

std::string VerifierWorker::Stop() {
  for (int* fd : {&toWorker_, &fromWorker_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (pid_ <= 0) return "the verifier could not be started";
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return std::string("the verifier stopped: ") + strsignal(WTERMSIG(status));
  return "the verifier stopped";
}

RunVerdict VerifierWorker::Verify(std::string_view recording) {
  if (pid_ <= 0 && !Start()) return Refused(Stop());
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(deadlineSeconds_));
  std::string answer;
  if (Send(toWorker_, recording, deadline) && Receive(fromWorker_, answer, deadline)) {
    try {
      return ParseVerdict(answer);
    } catch (const json::exception&) {
      // A worker that says something else is not trusted again: a new one follows.
    }
  }
  const bool late = Clock::now() >= deadline;
  const std::string why = Stop();
  return Refused(late ? "the replay took longer than this server allows" : why);
}

std::vector<RunVerifier> VerifierWorkerLanes(size_t count, double maxReplaySeconds) {
  std::vector<RunVerifier> lanes;
  for (size_t i = 0; i < count; ++i) {
    auto worker = std::make_shared<VerifierWorker>(
        std::vector<std::string>{"/proc/self/exe", kVerifierWorkerFlag, "--max-replay-seconds",
                                 std::to_string(maxReplaySeconds)},
        maxReplaySeconds + kDeadlineGraceSeconds);
    lanes.push_back([worker](std::string_view recording) { return worker->Verify(recording); });
  }
  return lanes;
}

int RunVerifierWorker(int argc, char** argv, const VerifierMaker& makeVerifier) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the server
  const double maxReplaySeconds = argc > 3 ? std::strtod(argv[3], nullptr) : 0;
  if (maxReplaySeconds <= 0) return 2;
  // Whatever the game might print stays out of the answers.
  const int answers = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  return ServeVerifierWorker(makeVerifier(maxReplaySeconds), STDIN_FILENO, answers);
}
