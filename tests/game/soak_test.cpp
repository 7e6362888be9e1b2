// Thousands of ticks through many stages, stage 99 and beyond included, with
// the rules that must always hold checked after every tick. A random player
// takes turns with the screen-only test player, which clears stages, so the
// tally and the way from one stage to the next run under the rules too.
// QUENK_SOAK_TICKS sets the length of a run (4000 ticks a seed by default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/screens/stage_clear_tally.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/test_player.h"

namespace {

constexpr int kFirstRow = 4;  // cable and head rows down to the truck's bed;
constexpr int kLastRow = 25;  // status lines and wheels hold letters of their own

int CountOnField(int glyph) {
  int count = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    for (int column = 1; column <= 40; ++column) count += ReadGlyph(row, column) == glyph;
  }
  return count;
}

// Each letter of the stage is on the screen exactly once until its truck
// has taken it away; the one on a loaded truck may already be behind the
// scenery.
void CheckLetters() {
  for (int letter = 65; letter <= 64 + GameState.LetterCount; ++letter) {
    const int count = CountOnField(letter);
    if (letter < GameState.NextLetter) {
      EXPECT_EQ(count, 0) << static_cast<char>(letter) << " was delivered\n" << ScreenText();
    } else if (letter == TruckState.TruckCargo && TruckState.TruckPhase == DrivingOut) {
      EXPECT_LE(count, 1) << static_cast<char>(letter) << "\n" << ScreenText();
    } else {
      EXPECT_EQ(count, 1) << static_cast<char>(letter) << "\n" << ScreenText();
    }
  }
}

void CheckHoistAndClock() {
  EXPECT_GE(HoistState.HoistColumn, 5);
  EXPECT_LE(HoistState.HoistColumn, 35);
  EXPECT_GE(HoistState.HoistRow, 6);
  EXPECT_LE(HoistState.HoistRow, 24);
  EXPECT_GE(GameState.TimeLeft, 0);
  EXPECT_LE(GameState.TimeLeft, 999);
}

// Random held keys, presses of the space bar, Escapes and answers.
class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned seed) : random_(seed) {}

  void Act() {
    for (int scanCode : {kScanLeft, kScanRight, kScanUp, kScanDown, kScanSpace}) {
      if (Chance(0.15)) HeadlessHoldKey(scanCode, !IsKeyDown(scanCode));
    }
    if (Chance(0.01)) {
      // The dialog ignores stray keys; the last answer always closes it.
      const char* answers[] = {"y", "n", "N", "\x1b", "q", "\xffH"};
      HeadlessType(kKeyEscape);
      HeadlessTypeAt(HeadlessNowMs() + 100, answers[random_() % 6]);
      HeadlessTypeAt(HeadlessNowMs() + 200, answers[random_() % 4]);
    }
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<>(0, 1)(random_) < p; }
  std::mt19937 random_;
};

int SoakTicks() {
  constexpr int kDefaultTicks = 4000;
  const char* wanted = std::getenv("QUENK_SOAK_TICKS");
  return wanted ? std::max(1, std::atoi(wanted)) : kDefaultTicks;
}

void LetGoOfEveryKey() {
  for (int scanCode : {kScanLeft, kScanRight, kScanUp, kScanDown, kScanSpace}) {
    HeadlessHoldKey(scanCode, false);
  }
}

class SoakTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
    SeedRandom(GetParam());
  }

  // One stage from its set-up to its end, every rule checked after every
  // tick; false once a rule is broken.
  template <typename Act>
  bool PlayCheckedStage(Act act, bool shortClock) {
    SetUpStage();
    const int stars = CountOnField(kStarGlyph);
    int32_t score = GameState.Score;
    do {
      act();
      RunTick();
      ++ticks_;
      CheckHoistAndClock();
      CheckLetters();
      EXPECT_EQ(CountOnField(kStarGlyph), stars);
      EXPECT_GE(GameState.Score, score);
      score = GameState.Score;
      if (HasFailure()) {
        ADD_FAILURE() << "tick " << ticks_ << ", stage " << GameState.Stage;
        return false;
      }
      if (shortClock && GameState.TimeLeft > 20) GameState.TimeLeft = 20;  // many short stages
    } while (GameState.StageCleared == 0 && GameState.QuitConfirmed == 0 &&
             GameState.TimeOver == 0);
    if (GameState.StageCleared) {
      ++stagesCleared_;
      TallyStageClear();
    }
    if (GameState.QuitConfirmed || GameState.TimeOver) GameState.Score = 0;
    return true;
  }

  // The test player plays on from `stageBefore` + 1 for as long as it clears
  // stages, at most `stages` of them, through the tally between them.
  bool PlaySkilledRun(int32_t stageBefore, int stages) {
    GameState.Stage = stageBefore;
    for (int stage = 0; stage < stages && ticks_ < SoakTicks(); ++stage) {
      if (!PlayCheckedStage(TestPlayerStep, false)) return false;
      if (GameState.StageCleared == 0) break;
    }
    LetGoOfEveryKey();
    return true;
  }

  int ticks_ = 0;
  int stagesCleared_ = 0;
};

TEST_P(SoakTest, PlayKeepsEveryRule) {
  RandomPlayer player(static_cast<unsigned>(GetParam()));
  // The stage before each one played at random: early stages, the crowded
  // ones from 79 on, and past 99, where every stage is set up like stage 99.
  constexpr int kStagesBefore[] = {0, 1, 4, 8, 49, 78, 97, 98, 120};
  constexpr int kSkilledStages = 2;
  int stagesPlayed = 0;
  while (ticks_ < SoakTicks()) {
    GameState.Stage = kStagesBefore[stagesPlayed % std::size(kStagesBefore)];
    ASSERT_TRUE(PlayCheckedStage([&] { player.Act(); }, true));
    LetGoOfEveryKey();
    if (stagesPlayed % 3 == 0) {
      ASSERT_TRUE(PlaySkilledRun(stagesPlayed % 2, kSkilledStages));
    }
    ++stagesPlayed;
  }
  EXPECT_GT(stagesPlayed, 5);
  EXPECT_GT(stagesCleared_, 0) << "no stage was cleared, so no tally was soaked";
  RecordProperty("ticks", ticks_);
  RecordProperty("stages_cleared", stagesCleared_);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1, 2, 3));

}  // namespace
