// Replays off the requests' threads: a bounded queue served by one verifier
// per lane (a lane a core). A request waits for its verdict, or is told at
// once that the queue is full. Fair between networks (address blocks,
// server/client_address.h): they take turns at the lanes, and one block may
// hold only its share of the queue, so a network sending many costly
// recordings delays another's by about one replay.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/verified_run.h"

struct PoolLimits {
  size_t waiting = 8;                 // replays queued while every lane is busy
  size_t perBlock = 4;                // replays running or queued for one block
  size_t runningPerBlock = SIZE_MAX;  // lanes one block may hold at once
};

class VerifierPool {
 public:
  // Each lane is called by one thread of its own, one replay at a time.
  VerifierPool(std::vector<RunVerifier> lanes, PoolLimits limits);
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  struct Replayed {
    RunVerdict verdict;
    double seconds = 0;  // the replay's own time, not the wait before it
  };
  // The verdict, or nothing at once when the queue or the block's share of
  // it is full.
  std::optional<Replayed> Verify(std::string_view recording, const std::string& block);
  // Replays waiting for a lane.
  size_t Waiting();

 private:
  struct Job {
    std::string_view recording;
    const std::string& block;
    std::optional<Replayed> done;
  };
  void Serve(size_t lane);
  // The oldest waiting job of the block with the fewest running; null when none waits.
  Job* Next();

  PoolLimits limits_;
  std::vector<RunVerifier> lanes_;
  std::mutex mutex_;
  std::condition_variable work_;      // a job waits, or the pool stops
  std::condition_variable finished_;  // a verdict is in
  std::deque<Job*> waiting_;
  std::map<std::string, size_t> running_;      // per block
  std::map<std::string, size_t> held_;         // per block: running or waiting
  std::map<std::string, uint64_t> lastStart_;  // per block holding any: its last replay's turn
  uint64_t starts_ = 0;
  size_t busy_ = 0;  // lanes replaying
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
