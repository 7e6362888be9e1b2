// A quenk-server process (with the stand-in verifier) for the tests that
// kill it, restart it, or run several on one database.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ServerProcess {
 public:
  // Starts the server on 127.0.0.1:port with `args` and waits until it
  // listens; running() is false when it could not.
  // Its standard error goes to `logFile` when given, else nowhere.
  ServerProcess(int port, const std::vector<std::string>& args, const std::string& logFile = "");
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Sends the signal and waits for the process to end.
  void Kill(int signal);

 private:
  pid_t pid_ = -1;
};

// A port nothing listens on now.
int FreePort();

// What a run of the server that ended left: its exit status (-1 when it had
// to be killed) and what it wrote on standard error.
struct ServerEnd {
  int status = -1;
  std::string errors;
};
// Runs the server with exactly `args` until it ends, or kills it after `most`.
ServerEnd RunServerToEnd(const std::vector<std::string>& args, std::chrono::seconds most);
// {"--user", the tests' user} when the tests run as root, else nothing.
std::vector<std::string> AsTestUser();
