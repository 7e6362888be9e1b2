/*
 * Keeps a table of sockets with deadlines, shared under one mutex by the Watch objects and a
 * single thread. A Watch adds its entry and wakes the thread, which sleeps until the nearest
 * deadline.
 */
#include "server/socket_watchdog.h"

#include <sys/socket.h>

SocketWatchdog::SocketWatchdog() : thread_([this] { Run(); }) {}

SocketWatchdog::~SocketWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

SocketWatchdog::Watch::Watch(SocketWatchdog& dog, int socket, Clock::duration limit, bool* expired)
    : dog_(dog) {
  {
    std::lock_guard lock(dog_.mutex_);
    id_ = dog_.nextId_++;
    dog_.watched_[id_] = {socket, Clock::now() + limit, expired};
  }
  dog_.changed_.notify_all();
}

SocketWatchdog::Watch::~Watch() {
  // Waits for a shutdown in progress; erasing an entry that Run has already removed does nothing.
  std::lock_guard lock(dog_.mutex_);
  dog_.watched_.erase(id_);
}

void SocketWatchdog::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Stays at max when nothing is watched: the thread then sleeps until notified.
    auto next = Clock::time_point::max();
    for (auto it = watched_.begin(); it != watched_.end();) {
      if (it->second.deadline > Clock::now()) {
        next = std::min(next, it->second.deadline);
        ++it;
        continue;
      }
      // Under the lock: the owner cannot have closed the socket yet.
      shutdown(it->second.socket, SHUT_RDWR);
      *it->second.expired = true;
      it = watched_.erase(it);
    }
    if (next == Clock::time_point::max())
      changed_.wait(lock);
    else
      changed_.wait_until(lock, next);
  }
}
