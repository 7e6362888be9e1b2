// Replays in worker processes. quenk-server starts itself again as a
// verifier worker, once per lane, and hands it recordings over a pipe: the
// game keeps its state per process, and a crash or a hang of a replay costs
// that one request (the worker is killed at a deadline and started again),
// never the server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "server/server_main.h"
#include "server/verified_run.h"

// The first argument that makes quenk-server a worker.
inline constexpr const char* kVerifierWorkerFlag = "--verifier-worker";

// quenk-server run as a worker: argv is {program, kVerifierWorkerFlag,
// "--max-replay-seconds", S}.
int RunVerifierWorker(int argc, char** argv, const VerifierMaker& makeVerifier);

// The worker's side: reads recordings from `in` and writes verdicts to
// `out` until `in` closes. Returns the exit status.
int ServeVerifierWorker(const RunVerifier& verify, int in, int out);

// The server's side: one worker process, started again after it died.
class VerifierWorker {
 public:
  // `command` starts a worker; a replay not answered within `deadlineSeconds`
  // is ended by killing it.
  VerifierWorker(std::vector<std::string> command, double deadlineSeconds);
  ~VerifierWorker();
  VerifierWorker(const VerifierWorker&) = delete;
  VerifierWorker& operator=(const VerifierWorker&) = delete;

  RunVerdict Verify(std::string_view recording);

 private:
  bool Start();
  // Kills the worker and says why in one line.
  std::string Stop();

  std::vector<std::string> command_;
  double deadlineSeconds_;
  pid_t pid_ = -1;
  int toWorker_ = -1;
  int fromWorker_ = -1;
};

// One lane's verifier per worker, each running this program as a worker.
std::vector<RunVerifier> VerifierWorkerLanes(size_t count, double maxReplaySeconds);
