// Bounds a blocking call on a socket by the clock: a thread shuts the socket
// down when a call outlives its deadline, so the call returns with an error
// instead of waiting on a peer that stopped answering (a stalled database
// still acknowledges at the TCP level, so no socket option ends the wait).
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class SocketWatchdog {
 public:
  using Clock = std::chrono::steady_clock;

  SocketWatchdog();
  ~SocketWatchdog();
  SocketWatchdog(const SocketWatchdog&) = delete;
  SocketWatchdog& operator=(const SocketWatchdog&) = delete;

  // Watches `socket` while it lives; sets `*expired` when it shut it down.
  // Once destroyed, the socket is never touched (it may then be closed).
  class Watch {
   public:
    Watch(SocketWatchdog& dog, int socket, Clock::duration limit, bool* expired);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    SocketWatchdog& dog_;
    uint64_t id_;
  };

 private:
  struct Entry {
    int socket;
    Clock::time_point deadline;
    bool* expired;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Entry> watched_;
  uint64_t nextId_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};
