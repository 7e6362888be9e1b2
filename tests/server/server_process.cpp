/*
 * Starts the server program as a child process for tests, either to keep it running or to watch it
 * end. ServerProcess waits on a pipe for the line that says the server listens, and kills the
 * child if that does not come. RunServerToEnd collects what the child writes to stderr and its
 * exit status, within a time limit. Both build the argument list before fork, so the child only
 * rearranges descriptors and calls execv.
 */
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/server/store_location.h"

namespace {

// Applies to each wait for a byte, not to the whole line.
constexpr int kStartTimeoutMs = 30000;

// True once the server's first line (it listens) has come.
bool AwaitListening(int fd) {
  // Reads byte by byte, so nothing after the first newline is consumed. A timeout, an error or the
  // end of the pipe, as when the child dies early, gives false.
  std::string line;
  char c;
  pollfd p{fd, POLLIN, 0};
  while (line.find('\n') == std::string::npos) {
    if (poll(&p, 1, kStartTimeoutMs) != 1 || read(fd, &c, 1) != 1) return false;
    line += c;
  }
  return line.find("listening") != std::string::npos;
}

}  // namespace

ServerProcess::ServerProcess(int port, const std::vector<std::string>& args,
                             const std::string& logFile) {
  std::vector<std::string> all = {QUENK_TEST_SERVER, "--port", std::to_string(port)};
  all.insert(all.end(), args.begin(), args.end());
  for (const std::string& arg : AsTestUser()) all.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    // The request log: a line a request, thousands under load.
    const int log =
        open(logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The log is opened for appending, so a server restarted with the same file adds to what is
    // there.
    dup2(log, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit leaves out the exit handlers and buffered output copied
    // from the test process.
    _exit(127);
  }
  // While the parent held this end open, a dead child would not show as end of file.
  close(out[1]);
  const bool listening = pid_ > 0 && AwaitListening(out[0]);
  close(out[0]);  // later lines (none) would meet a closed pipe, not block
  if (!listening) Kill(SIGKILL);
}

ServerProcess::~ServerProcess() {
  Kill(SIGKILL);
}

// Waits without limit, so the signal must be one that ends the server. Resetting pid_ makes a
// second call do nothing, instead of signalling a process that has since got the same number.
void ServerProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Binding to port 0 lets the system choose a free port, which getsockname then reads. The port is
// not held after the return.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// Adds the option only when the tests run as root.
std::vector<std::string> AsTestUser() {
  if (geteuid() != 0) return {};
  return {"--user", kTestServerUser};
}

ServerEnd RunServerToEnd(const std::vector<std::string>& args, std::chrono::seconds most) {
  std::vector<std::string> all = {QUENK_TEST_SERVER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int errors[2];
  if (pipe(errors) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    close(errors[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errors[1]);
  ServerEnd end;
  const auto giveUp = std::chrono::steady_clock::now() + most;
  pollfd p{errors[0], POLLIN, 0};
  char buffer[4096];
  for (;;) {
    // The time left is worked out anew for each read, so steady output cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) != 1) break;
    const ssize_t n = read(errors[0], buffer, sizeof buffer);
    if (n <= 0) break;
    end.errors.append(buffer, size_t(n));
  }
  close(errors[0]);
  int status = 0;
  pid_t ended = 0;
  // Stderr can close before the process has ended, so its exit is polled every 10 ms until the
  // same deadline.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < giveUp)
    usleep(10000);
  if (ended == 0) {
    kill(pid, SIGKILL);  // still running: it did not refuse
    waitpid(pid, &status, 0);
    return end;
  }
  // An end by signal is reported as -1, and a program that could not be started as 127.
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}
