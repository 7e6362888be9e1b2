#include <gtest/gtest.h>

#include "server/rate_limiter.h"

namespace {

TEST(RateLimiterTest, SubmissionsRunOutPerAddressAndComeBackWithTime) {
  RateLimiter limiter({.submissionsPerMinute = 6, .submissionBurst = 3});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.TakeSubmission("10.0.0.1", 100));
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 100));
  EXPECT_TRUE(limiter.TakeSubmission("10.0.0.2", 100));   // another address has its own
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 105));  // half of one came back
  EXPECT_TRUE(limiter.TakeSubmission("10.0.0.1", 110));
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 110));
}

TEST(RateLimiterTest, ReplayTimeIsChargedAsSpentAndRefills) {
  RateLimiter limiter({.replaySecondsPerMinute = 6, .replayBurstSeconds = 2});
  EXPECT_TRUE(limiter.HasReplayTime("a", 0));
  limiter.ChargeReplay("a", 1.5, 0);
  EXPECT_TRUE(limiter.HasReplayTime("a", 0));
  limiter.ChargeReplay("a", 1.5, 0);  // may overdraw once
  EXPECT_FALSE(limiter.HasReplayTime("a", 0));
  EXPECT_TRUE(limiter.HasReplayTime("b", 0));
  EXPECT_FALSE(limiter.HasReplayTime("a", 9));  // -1 + 0.9
  EXPECT_TRUE(limiter.HasReplayTime("a", 11));
}

}  // namespace
