#include "server/rate_limiter.h"

#include <algorithm>

namespace {

constexpr size_t kForgetAbove = 10000;  // addresses kept before idle ones are dropped

void Refill(double& level, double& at, double perMinute, double burst, double now) {
  level = std::min(burst, level + (now - at) * perMinute / 60.0);
  at = now;
}

}  // namespace

RateLimiter::Allowance& RateLimiter::For(const std::string& address, double now) {
  if (allowances_.size() > kForgetAbove) ForgetIdle(now);
  auto [it, added] = allowances_.try_emplace(
      address, Allowance{{limits_.submissionBurst, now}, {limits_.replayBurstSeconds, now}});
  Allowance& a = it->second;
  Refill(a.submissions.level, a.submissions.at, limits_.submissionsPerMinute,
         limits_.submissionBurst, now);
  Refill(a.replay.level, a.replay.at, limits_.replaySecondsPerMinute, limits_.replayBurstSeconds,
         now);
  return a;
}

// An address whose allowances are full again is the same as one never seen.
void RateLimiter::ForgetIdle(double now) {
  for (auto it = allowances_.begin(); it != allowances_.end();) {
    Allowance& a = it->second;
    Refill(a.submissions.level, a.submissions.at, limits_.submissionsPerMinute,
           limits_.submissionBurst, now);
    Refill(a.replay.level, a.replay.at, limits_.replaySecondsPerMinute, limits_.replayBurstSeconds,
           now);
    const bool idle = a.submissions.level >= limits_.submissionBurst &&
                      a.replay.level >= limits_.replayBurstSeconds;
    it = idle ? allowances_.erase(it) : std::next(it);
  }
}

bool RateLimiter::TakeSubmission(const std::string& address, double now) {
  std::lock_guard lock(mutex_);
  Bucket& b = For(address, now).submissions;
  if (b.level < 1) return false;
  b.level -= 1;
  return true;
}

bool RateLimiter::HasReplayTime(const std::string& address, double now) {
  std::lock_guard lock(mutex_);
  return For(address, now).replay.level > 0;
}

void RateLimiter::ChargeReplay(const std::string& address, double seconds, double now) {
  std::lock_guard lock(mutex_);
  For(address, now).replay.level -= seconds;
}
