// Allowances per client address: how many submissions, and how much replay
// time they may cost, refilled steadily (token buckets). Replay time is also
// counted per address block (an IPv4 /24, an IPv6 /56), so that one network
// with many addresses cannot keep the verifiers busy for everyone else.
// Replay time is reserved before a replay starts and what it did not use is
// given back, so concurrent requests cannot overdraw an allowance.
#pragma once

#include <map>
#include <mutex>
#include <string>

struct RateLimits {
  double submissionsPerMinute = 30;
  double submissionBurst = 10;
  double replaySecondsPerMinute = 10;
  double replayBurstSeconds = 10;
  double blockReplaySecondsPerMinute = 30;
  double blockReplayBurstSeconds = 30;
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimits limits) : limits_(limits) {}

  // Takes one submission from the address's allowance; false when none is left.
  bool TakeSubmission(const std::string& address, double nowSeconds);
  // Takes `seconds` of replay time from the address's and its block's
  // allowances; false, taking nothing, when either holds less.
  bool ReserveReplay(const std::string& address, const std::string& block, double seconds,
                     double nowSeconds);
  // Gives back the part of a reservation that a replay did not use.
  void RefundReplay(const std::string& address, const std::string& block, double seconds,
                    double nowSeconds);
  // How long until a reservation of `seconds` could be made.
  double SecondsUntilReplay(const std::string& address, const std::string& block, double seconds,
                            double nowSeconds);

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
  Bucket& BlockFor(const std::string& block, double nowSeconds);
  void ForgetIdle(double nowSeconds);

  RateLimits limits_;
  std::mutex mutex_;
  std::map<std::string, Allowance> allowances_;
  std::map<std::string, Bucket> blocks_;
};
