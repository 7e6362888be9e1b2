// A helper process of quenk-server and the pipes to it: started with nothing
// of the server's but its pipes, in a process group of its own (a kill takes
// whatever it started too), and messages over the pipes (a length in 8
// bytes, little-endian, then the bytes). The verifier's workers and the live
// games' replays both run so: the game keeps its state per process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "server/verified_run.h"

using WorkerClock = std::chrono::steady_clock;

struct WorkerProcess {
  pid_t pid = -1;
  int toWorker = -1;    // its standard input, not blocking
  int fromWorker = -1;  // its standard output, not blocking
};

// False when it cannot be started (nothing is left open then).
bool SpawnWorker(std::vector<std::string> command, WorkerProcess& worker);
// Closes the pipes, kills the group and waits for it; says why it ended.
std::string KillWorker(WorkerProcess& worker);

// Waits at most until `deadline` (forever when it is max()). False on an
// error, an end of the pipe, the deadline, or a message past 16 MB.
bool SendMessage(int fd, std::string_view message, WorkerClock::time_point deadline);
bool ReceiveMessage(int fd, std::string& message, WorkerClock::time_point deadline);

// A verdict as a worker sends it; ParseVerdict throws on anything else.
std::string VerdictText(const RunVerdict& verdict);
RunVerdict ParseVerdict(const std::string& text);
