/*
 * Keeps token buckets that refill with elapsed time: two per address, for submissions and replay
 * seconds, and one of replay seconds per block. Callers hold mutex_ while For and BlockFor create
 * missing buckets full and bring existing ones up to now, so a level is current when read. A
 * replay is charged to address and block alike, and a refund goes back to both.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace {

constexpr size_t kForgetAbove = 10000;  // addresses kept before idle ones are dropped

// Rates are per minute and times in seconds: at 6 a minute, 10 seconds add 1, and burst caps the
// level however long the gap.
void Refill(double& level, double& at, double perMinute, double burst, double now) {
  level = std::min(burst, level + (now - at) * perMinute / 60.0);
  at = now;
}

double WaitFor(double level, double wanted, double perMinute) {
  return level >= wanted ? 0 : (wanted - level) * 60.0 / perMinute;
}

}  // namespace

RateLimiter::Allowance& RateLimiter::For(const std::string& address, double now) {
  // Addresses and blocks count together. The sweep runs before the lookup, so it cannot erase the
  // entry returned here.
  if (allowances_.size() + blocks_.size() > kForgetAbove) ForgetIdle(now);
  auto [it, added] = allowances_.try_emplace(
      address, Allowance{{limits_.submissionBurst, now}, {limits_.replayBurstSeconds, now}});
  Allowance& a = it->second;
  Refill(a.submissions.level, a.submissions.at, limits_.submissionsPerMinute,
         limits_.submissionBurst, now);
  Refill(a.replay.level, a.replay.at, limits_.replaySecondsPerMinute, limits_.replayBurstSeconds,
         now);
  return a;
}

RateLimiter::Bucket& RateLimiter::BlockFor(const std::string& block, double now) {
  Bucket& b =
      blocks_.try_emplace(block, Bucket{limits_.blockReplayBurstSeconds, now}).first->second;
  Refill(b.level, b.at, limits_.blockReplaySecondsPerMinute, limits_.blockReplayBurstSeconds, now);
  return b;
}

// An address whose allowances are full again is the same as one never seen.
void RateLimiter::ForgetIdle(double now) {
  for (auto it = allowances_.begin(); it != allowances_.end();) {
    Allowance& a = it->second;
    Refill(a.submissions.level, a.submissions.at, limits_.submissionsPerMinute,
           limits_.submissionBurst, now);
    Refill(a.replay.level, a.replay.at, limits_.replaySecondsPerMinute, limits_.replayBurstSeconds,
           now);
    // Both must be full: dropping an entry with either still short would hand that address a fresh
    // burst early.
    const bool idle = a.submissions.level >= limits_.submissionBurst &&
                      a.replay.level >= limits_.replayBurstSeconds;
    it = idle ? allowances_.erase(it) : std::next(it);
  }
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    Bucket& b = it->second;
    Refill(b.level, b.at, limits_.blockReplaySecondsPerMinute, limits_.blockReplayBurstSeconds,
           now);
    it = b.level >= limits_.blockReplayBurstSeconds ? blocks_.erase(it) : std::next(it);
  }
}

bool RateLimiter::TakeSubmission(const std::string& address, double now) {
  std::lock_guard lock(mutex_);
  Bucket& b = For(address, now).submissions;
  if (b.level < 1) return false;
  b.level -= 1;
  return true;
}

bool RateLimiter::ReserveReplay(const std::string& address, const std::string& block,
                                double seconds, double now) {
  std::lock_guard lock(mutex_);
  Bucket& mine = For(address, now).replay;
  // For comes first because its sweep may erase blocks; BlockFor erases nothing, so both
  // references stay valid.
  Bucket& network = BlockFor(block, now);
  // Both are checked before either is charged, so a refusal costs nothing.
  if (mine.level < seconds || network.level < seconds) return false;
  mine.level -= seconds;
  network.level -= seconds;
  return true;
}

void RateLimiter::RefundReplay(const std::string& address, const std::string& block, double seconds,
                               double now) {
  std::lock_guard lock(mutex_);
  Bucket& mine = For(address, now).replay;
  Bucket& network = BlockFor(block, now);
  // The cap matters when time has already refilled part of what was taken.
  mine.level = std::min(limits_.replayBurstSeconds, mine.level + seconds);
  network.level = std::min(limits_.blockReplayBurstSeconds, network.level + seconds);
}

double RateLimiter::SecondsUntilReplay(const std::string& address, const std::string& block,
                                       double seconds, double now) {
  std::lock_guard lock(mutex_);
  // Both buckets must cover the seconds, so the longer wait counts: 20 short at 60 a minute is 20
  // seconds.
  return std::max(
      WaitFor(For(address, now).replay.level, seconds, limits_.replaySecondsPerMinute),
      WaitFor(BlockFor(block, now).level, seconds, limits_.blockReplaySecondsPerMinute));
}
