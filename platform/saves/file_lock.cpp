/*
 * Takes flock locks, polling up to a deadline for reads and blocking for saves.
 */
#include "platform/saves/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr auto kReadLockWait = std::chrono::seconds(5);
constexpr auto kReadLockLook = std::chrono::milliseconds(5);

}  // namespace

void LockToRead(int fd) {
  const auto end = std::chrono::steady_clock::now() + kReadLockWait;
  while (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    // A held lock or a signal is tried again until the deadline; other errors return at once,
    // unlocked.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) return;
    std::this_thread::sleep_for(kReadLockLook);
  }
}

void LockToSave(int fd) {
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}
