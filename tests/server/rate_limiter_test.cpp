/*
 * Checks the allowances for submissions and for replay time, which drain as they are used and
 * refill steadily up to a cap. The caller passes the time in seconds, so the tests move the clock
 * by plain numbers and never sleep. Replay time is charged to an address and to its block
 * together, and both must have enough.
 */
#include <gtest/gtest.h>

#include "server/rate_limiter.h"

namespace {

TEST(RateLimiterTest, SubmissionsRunOutPerAddressAndComeBackWithTime) {
  // Six a minute is one every ten seconds: at 105 half a submission is back, at 110 a whole one.
  RateLimiter limiter({.submissionsPerMinute = 6, .submissionBurst = 3});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.TakeSubmission("10.0.0.1", 100));
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 100));
  EXPECT_TRUE(limiter.TakeSubmission("10.0.0.2", 100));   // another address has its own
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 105));  // half of one came back
  EXPECT_TRUE(limiter.TakeSubmission("10.0.0.1", 110));
  EXPECT_FALSE(limiter.TakeSubmission("10.0.0.1", 110));
}

TEST(RateLimiterTest, ReplayTimeIsReservedBeforehandAndTheUnusedPartRefunded) {
  // The address refills 0.1 seconds of replay per second up to 4. The block's allowance is large
  // enough to stay out of the way here.
  RateLimiter limiter({.replaySecondsPerMinute = 6,
                       .replayBurstSeconds = 4,
                       .blockReplaySecondsPerMinute = 60,
                       .blockReplayBurstSeconds = 100});
  EXPECT_TRUE(limiter.ReserveReplay("a", "net", 2, 0));
  EXPECT_TRUE(limiter.ReserveReplay("a", "net", 2, 0));
  EXPECT_FALSE(limiter.ReserveReplay("a", "net", 2, 0));  // no overdraft, however concurrent
  EXPECT_TRUE(limiter.ReserveReplay("b", "net", 2, 0));   // another address has its own
  // Nothing is left, and 2 seconds at 0.1 per second take 20.
  EXPECT_DOUBLE_EQ(limiter.SecondsUntilReplay("a", "net", 2, 0), 20);
  limiter.RefundReplay("a", "net", 1.5, 0);  // a replay that took half a second
  EXPECT_FALSE(limiter.ReserveReplay("a", "net", 2, 0));
  EXPECT_TRUE(limiter.ReserveReplay("a", "net", 2, 5));  // 1.5 + 0.5 refilled
  limiter.RefundReplay("a", "net", 100, 5);              // never past the allowance
  // The refund of 100 filled it to the cap of 4, and this takes all of it.
  EXPECT_TRUE(limiter.ReserveReplay("a", "net", 4, 5));
  EXPECT_FALSE(limiter.ReserveReplay("a", "net", 0.1, 5));
}

TEST(RateLimiterTest, ManyAddressesOfOneBlockShareItsReplayTime) {
  // Each address could afford 10 seconds, but the block holds 5, which five addresses use up at 1
  // each. One more second at 0.1 per second takes 10.
  RateLimiter limiter({.replaySecondsPerMinute = 10,
                       .replayBurstSeconds = 10,
                       .blockReplaySecondsPerMinute = 6,
                       .blockReplayBurstSeconds = 5});
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(limiter.ReserveReplay("10.0.0." + std::to_string(i), "10.0.0.0/24", 1, 0));
  EXPECT_FALSE(limiter.ReserveReplay("10.0.0.9", "10.0.0.0/24", 1, 0));
  EXPECT_TRUE(limiter.ReserveReplay("10.0.1.9", "10.0.1.0/24", 1, 0));
  EXPECT_DOUBLE_EQ(limiter.SecondsUntilReplay("10.0.0.9", "10.0.0.0/24", 1, 0), 10);
  EXPECT_TRUE(limiter.ReserveReplay("10.0.0.9", "10.0.0.0/24", 1, 10));

  // A reservation refused for the block took nothing from the address.
  RateLimiter tight({.replaySecondsPerMinute = 1,
                     .replayBurstSeconds = 2,
                     .blockReplaySecondsPerMinute = 1,
                     .blockReplayBurstSeconds = 1});
  // x starts with 2 and each block with 1. The refusal by n leaves x its second unit, which m then
  // takes, so the refusal for o comes from x itself.
  EXPECT_TRUE(tight.ReserveReplay("x", "n", 1, 0));
  EXPECT_FALSE(tight.ReserveReplay("x", "n", 1, 0));
  EXPECT_TRUE(tight.ReserveReplay("x", "m", 1, 0));
  EXPECT_FALSE(tight.ReserveReplay("x", "o", 1, 0));
}

}  // namespace
