/*
 * Runs a function under another user id in a forked child and brings its number back through a
 * pipe, with the exit status telling whether that number counts. What the body changes in memory
 * stays in the child.
 */
#include "tests/support/unprivileged_run.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCouldNotDropRoot = 3;

bool DropRoot(uid_t user = kNobody) {
  // The user id goes last: once root is given up, the groups can no longer be changed.
  return setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0;
}

[[noreturn]] void RunChild(const std::function<int32_t()>& body, int pipeOut, uid_t user) {
  if (!DropRoot(user)) _exit(kCouldNotDropRoot);
  const int32_t result = body();
  const bool sent = write(pipeOut, &result, sizeof result) == sizeof result;
  _exit(sent ? 0 : 1);
}

}  // namespace

std::optional<int32_t> RunUnprivileged(const std::function<int32_t()>& body) {
  if (geteuid() != 0) return body();
  return RunAsUser(kNobody, body);
}

std::optional<int32_t> RunAsUser(uid_t user, const std::function<int32_t()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunChild(body, fds[1], user);
  }
  // While the parent held this end open, read would wait forever on a child that died without
  // writing.
  close(fds[1]);
  int32_t result = 0;
  const bool got = child > 0 && read(fds[0], &result, sizeof result) == sizeof result;
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  // After a failed fork status is still 0 and looks like a normal exit, so got must be tested too.
  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!got || !clean) return std::nullopt;
  return result;
}

bool BecomeUnprivileged() {
  return geteuid() != 0 || DropRoot();
}

void HandOverToUnprivileged(const std::string& path) {
  if (geteuid() != 0) return;
  if (chown(path.c_str(), kNobody, kNobody) != 0) perror(path.c_str());
}
