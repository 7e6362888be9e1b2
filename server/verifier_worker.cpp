#include "server/verifier_worker.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/worker_process.h"

namespace {

using Clock = WorkerClock;
using nlohmann::json;

constexpr double kDeadlineGraceSeconds = 2;  // past the replay's own bound: starting, the pipe

RunVerdict Refused(std::string reason) {
  RunVerdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

int ServeVerifierWorker(const RunVerifier& verify, int in, int out) {
  std::string recording;
  while (ReceiveMessage(in, recording, Clock::time_point::max()))
    if (!SendMessage(out, VerdictText(verify(recording)), Clock::time_point::max())) return 1;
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
  // A worker that died mid-request must not take the server with it.
  WorkerProcess worker;
  if (!SpawnWorker(command_, worker)) return false;
  pid_ = worker.pid;
  toWorker_ = worker.toWorker;
  fromWorker_ = worker.fromWorker;
  return true;
}

std::string VerifierWorker::Stop() {
  WorkerProcess worker{pid_, toWorker_, fromWorker_};
  const std::string why = KillWorker(worker);
  pid_ = -1;
  toWorker_ = fromWorker_ = -1;
  return why;
}

RunVerdict VerifierWorker::Verify(std::string_view recording) {
  if (pid_ <= 0 && !Start()) return Refused(Stop());
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(deadlineSeconds_));
  std::string answer;
  if (SendMessage(toWorker_, recording, deadline) &&
      ReceiveMessage(fromWorker_, answer, deadline)) {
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
