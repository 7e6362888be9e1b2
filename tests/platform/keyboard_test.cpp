// The key queue, the key-state table, the clock and the random source, on
// the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

// Checks the input and timing calls the game uses, with the headless backend standing in for the
// keyboard and the clock. Keys are typed or held at once, or scripted for a virtual time that
// PauseMs moves forward; TakeKey, IsKeyDown and ClockSeconds then show the result. The random
// tests need no backend, only SeedRandom before the draws.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { UseHeadlessBackend(); }

  // An empty string means the queue is empty, which ends the loop.
  static std::vector<std::string> TakeAll() {
    std::vector<std::string> keys;
    for (std::string key = TakeKey(); !key.empty(); key = TakeKey()) keys.push_back(key);
    return keys;
  }
};

TEST_F(KeyboardTest, SixteenKeysTypedLoseTheFirstAndKeepFifteenInOrder) {
  // Types a to p. The queue holds 15, so the sixteenth key pushes out the oldest, a.
  for (char c = 'a'; c < 'a' + 16; ++c) HeadlessType(std::string(1, c));
  const std::vector<std::string> keys = TakeAll();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.front(), "b");
  EXPECT_EQ(keys.back(), "p");
}

TEST_F(KeyboardTest, QueueKeepsWorkingAfterWrappingAround) {
  for (int round = 0; round < 5; ++round) {
    HeadlessType("x");
    HeadlessType(kKeyUp);
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"x", std::string(kKeyUp)}));
  }
  EXPECT_EQ(TakeKey(), "");
}

TEST_F(KeyboardTest, KeysTypedDuringAPauseWaitAfterIt) {
  HeadlessTypeAt(50, kKeyEscape);
  PauseMs(90);
  EXPECT_EQ(HeadlessNowMs(), 90);
  EXPECT_EQ(TakeKey(), "\x1b");
  EXPECT_EQ(TakeKey(), "");
}

TEST_F(KeyboardTest, ScriptedEventsApplyOnlyOnceTheirTimeHasPassed) {
  HeadlessHoldKeyAt(100, kScanLeft, true);
  HeadlessHoldKeyAt(300, kScanLeft, false);
  PauseMs(90);
  EXPECT_EQ(IsKeyDown(kScanLeft), 0);
  // The clock now stands at 180, past the press at 100 but before the release at 300.
  PauseMs(90);
  EXPECT_EQ(IsKeyDown(kScanLeft), -1);
  PauseMs(200);
  EXPECT_EQ(IsKeyDown(kScanLeft), 0);
}

TEST_F(KeyboardTest, ScanCodesOutsideTheTableAreNeverDown) {
  for (int code : {-1, 128, 1000}) {
    HeadlessHoldKey(code, true);
    EXPECT_EQ(IsKeyDown(code), 0) << code;
  }
}

TEST_F(KeyboardTest, LosingOrGainingFocusReleasesEveryKeyAndBlocksInputMeanwhile) {
  HeadlessHoldKey(kScanRight, true);
  HeadlessSetFocus(false);
  EXPECT_EQ(IsKeyDown(kScanRight), 0);
  HeadlessHoldKey(kScanUp, true);
  HeadlessType("a");
  EXPECT_EQ(IsKeyDown(kScanUp), 0);
  EXPECT_EQ(TakeKey(), "");
  HeadlessSetFocus(true);
  // The key has to be held again, because the hold made without focus was ignored.
  HeadlessHoldKey(kScanUp, true);
  EXPECT_EQ(IsKeyDown(kScanUp), -1);
}

TEST_F(KeyboardTest, ClockFollowsTheVirtualPauses) {
  const double start = ClockSeconds();
  PauseMs(90);
  PauseMs(910);
  EXPECT_DOUBLE_EQ(ClockSeconds() - start, 1.0);
}

TEST(RandomTest, SameSeedGivesTheSameNumbersInTheUnitInterval) {
  SeedRandom(1234.5);
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) first.push_back(RandomUnit());
  SeedRandom(1234.5);
  for (double expected : first) EXPECT_EQ(RandomUnit(), expected);
  for (double value : first) {
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
  }
  SeedRandom(1234.6);
  EXPECT_NE(RandomUnit(), first[0]);
}

TEST(RandomTest, NumbersAreSpreadEvenly) {
  SeedRandom(7);
  int buckets[10] = {};
  constexpr int kDraws = 100000;
  // RandomUnit stays below 1, so the index is at most 9.
  for (int i = 0; i < kDraws; ++i) ++buckets[static_cast<int>(RandomUnit() * 10)];
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
}

}  // namespace
