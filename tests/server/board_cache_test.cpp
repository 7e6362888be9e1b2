/*
 * Checks when a cache hands out a stored answer. Each case primes a fresh cache at one fixed
 * instant, asks again with one thing varied, and tells from the number in the answer whether it
 * was made anew.
 */
#include "server/board_cache.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

// When a kept answer is served again and when it is made anew.
TEST(BoardCacheTest, AnAnswerIsMadeAgainOnceARunIsKeptOrASecondHasPassed) {
  const BoardCache::Clock::time_point start;
  struct Case {
    const char* what;
    std::string key;
    uint64_t changes;
    milliseconds later;
    bool madeAgain;
  } cases[] = {
      {"the same read at once", "/20/0", 0, milliseconds(0), false},
      {"the same read within the second", "/20/0", 0, milliseconds(999), false},
      {"another page", "/20/20", 0, milliseconds(0), true},
      {"after a run was kept", "/20/0", 1, milliseconds(0), true},
      {"a second later (another server may have kept one)", "/20/0", 0, milliseconds(1000), true},
  };
  for (const Case& c : cases) {
    BoardCache cache;
    int made = 0;
    // Counts its own calls, so "answer 2" can only come from a second making.
    const auto make = [&] { return "answer " + std::to_string(++made); };
    EXPECT_EQ(cache.Get("/20/0", 0, make, start), "answer 1");
    // The clock is passed in, so 999 and 1000 ms are exact and nothing sleeps.
    const std::string second = cache.Get(c.key, c.changes, make, start + c.later);
    EXPECT_EQ(second, c.madeAgain ? "answer 2" : "answer 1") << c.what;
  }
}

}  // namespace
