// Allowances per client address: how many submissions, and how much replay
// time they may cost, refilled steadily (token buckets). One address cannot
// keep the single verifier busy for everyone else.
#pragma once

#include <map>
#include <mutex>
#include <string>

struct RateLimits {
  double submissionsPerMinute = 30;
  double submissionBurst = 10;
  double replaySecondsPerMinute = 10;
  double replayBurstSeconds = 10;
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimits limits) : limits_(limits) {}

  // Takes one submission from the address's allowance; false when none is left.
  bool TakeSubmission(const std::string& address, double nowSeconds);
  // False when the address has spent its replay time (it may overdraw once).
  bool HasReplayTime(const std::string& address, double nowSeconds);
  void ChargeReplay(const std::string& address, double seconds, double nowSeconds);

 private:
  struct Bucket {
    double level;
    double at;
  };
  struct Allowance {
    Bucket submissions;
    Bucket replay;
  };
  Allowance& For(const std::string& address, double nowSeconds);
  void ForgetIdle(double nowSeconds);

  RateLimits limits_;
  std::mutex mutex_;
  std::map<std::string, Allowance> allowances_;
};
