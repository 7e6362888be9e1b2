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

constexpr int kStartTimeoutMs = 30000;

// True once the server's first line (it listens) has come.
bool AwaitListening(int fd) {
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

ServerProcess::ServerProcess(int port, const std::vector<std::string>& args) {
  std::vector<std::string> all = {QUENK_TEST_SERVER, "--port", std::to_string(port)};
  all.insert(all.end(), args.begin(), args.end());
  if (geteuid() == 0) all.insert(all.end(), {"--user", kTestServerUser});
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    // The request log: a line a request, thousands under load.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  const bool listening = pid_ > 0 && AwaitListening(out[0]);
  close(out[0]);  // later lines (none) would meet a closed pipe, not block
  if (!listening) Kill(SIGKILL);
}

ServerProcess::~ServerProcess() {
  Kill(SIGKILL);
}

void ServerProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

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
