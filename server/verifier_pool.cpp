/*
 * Runs replays on one thread per lane while each caller of Verify sleeps until its own result is
 * in. The Job lives on the caller's stack and the queue holds a pointer to it: Verify queues it, a
 * lane picks it through Next, replays it, stores the result and wakes the callers. One mutex
 * guards the queue and the per-block counts; a lane lets go of it during the replay.
 */
#include "server/verifier_pool.h"

#include <algorithm>
#include <chrono>
#include <exception>

VerifierPool::VerifierPool(std::vector<RunVerifier> lanes, PoolLimits limits)
    : limits_(limits), lanes_(std::move(lanes)) {
  for (size_t lane = 0; lane < lanes_.size(); ++lane)
    threads_.emplace_back([this, lane] { Serve(lane); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard lock(mutex_);
    // Jobs already queued are still replayed before the lanes end; new ones are turned away.
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::optional<VerifierPool::Replayed> VerifierPool::Verify(std::string_view recording,
                                                           const std::string& block) {
  std::unique_lock lock(mutex_);
  // With 2 lanes and 8 waiting places the tenth job is taken and the eleventh refused, however
  // many of them the lanes have picked up so far.
  const bool full = waiting_.size() + busy_ >= lanes_.size() + limits_.waiting;
  if (stopping_ || full || held_[block] >= limits_.perBlock) {
    // Looking a block up creates its entry, so a refused newcomer's zero is taken out again.
    if (held_[block] == 0) held_.erase(block);
    return std::nullopt;
  }
  Job job{recording, block, std::nullopt};
  ++held_[block];
  waiting_.push_back(&job);
  work_.notify_one();
  finished_.wait(lock, [&] { return job.done.has_value(); });
  if (--held_[block] == 0) {
    held_.erase(block);
    lastStart_.erase(block);  // a network with nothing queued starts afresh
  }
  return std::move(job.done);
}

size_t VerifierPool::Waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

// Networks take turns: fewest replays running first, then the one whose
// last replay began longest ago; the oldest job of the network first.
VerifierPool::Job* VerifierPool::Next() {
  const auto turn = [&](const Job* job) {
    const auto running = running_.find(job->block);
    const auto last = lastStart_.find(job->block);
    // Pairs compare running first: (0, 9) goes before (1, 3). A block not started yet has 0, ahead
    // of any start, as those count from 1.
    return std::pair(running == running_.end() ? 0 : running->second,
                     last == lastStart_.end() ? 0 : last->second);
  };
  // The first of equals is kept: the oldest.
  auto best = waiting_.end();
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    const auto candidate = turn(*it);
    if (candidate.first < limits_.runningPerBlock &&
        (best == waiting_.end() || candidate < turn(*best)))
      best = it;
  }
  if (best == waiting_.end()) return nullptr;
  Job* job = *best;
  waiting_.erase(best);
  lastStart_[job->block] = ++starts_;
  return job;
}

void VerifierPool::Serve(size_t lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    Job* job = Next();
    if (!job) {
      // Next also gives null when the waiting jobs' blocks are at their running limit, so the
      // queue is checked too.
      if (stopping_ && waiting_.empty()) return;
      work_.wait(lock);  // for a job, or for a block's lane to free
      continue;
    }
    ++running_[job->block];
    ++busy_;
    lock.unlock();
    Replayed replayed;
    const auto start = std::chrono::steady_clock::now();
    try {
      replayed.verdict = lanes_[lane](job->recording);
    } catch (const std::exception& e) {
      replayed.verdict.reason = std::string("the verifier failed: ") + e.what();
    }
    replayed.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    if (--running_[job->block] == 0) running_.erase(job->block);
    --busy_;
    work_.notify_all();
    // The last touch of the job: once the lock is released its caller may return, and the Job is
    // gone.
    job->done = std::move(replayed);
    finished_.notify_all();
  }
}
