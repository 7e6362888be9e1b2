/*
 * Polls a non-blocking flock every 5 ms for about 5 seconds; an error other than contention or an
 * interrupting signal ends the wait at once, unlocked.
 */
#include "game/file_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockLook = std::chrono::milliseconds(5);

}  // namespace

void LockGameFile(int fd, int operation) {
  const auto end = std::chrono::steady_clock::now() + kLockWait;
  while (flock(fd, operation | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) return;
    std::this_thread::sleep_for(kLockLook);
  }
}
