// A random player plays thousands of ticks through many stages, stage 99
// and beyond included, and the rules that must always hold are checked
// after every tick.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/status_lines.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"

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

class SoakTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
    SeedRandom(GetParam());
  }
};

TEST_P(SoakTest, RandomPlayKeepsEveryRule) {
  RandomPlayer player(static_cast<unsigned>(GetParam()));
  constexpr int kTicks = 4000;
  // The stage before each one played: early stages, the crowded ones from
  // 79 on, and past 99, where every stage is set up like stage 99.
  constexpr int kStagesBefore[] = {0, 1, 4, 8, 49, 78, 97, 98, 120};
  int stagesPlayed = 0;
  int ticks = 0;
  while (ticks < kTicks) {
    GameState.Stage = kStagesBefore[stagesPlayed % std::size(kStagesBefore)];
    SetUpStage();
    ++stagesPlayed;
    const int stars = CountOnField(kStarGlyph);
    int32_t score = GameState.Score;
    do {
      player.Act();
      RunTick();
      ++ticks;
      CheckHoistAndClock();
      CheckLetters();
      EXPECT_EQ(CountOnField(kStarGlyph), stars);
      EXPECT_GE(GameState.Score, score);
      score = GameState.Score;
      ASSERT_FALSE(HasFailure()) << "tick " << ticks << ", stage " << GameState.Stage;
      if (GameState.TimeLeft > 20) GameState.TimeLeft = 20;  // short stages, many of them
    } while (GameState.StageCleared == 0 && GameState.QuitConfirmed == 0 &&
             GameState.TimeOver == 0);
    if (GameState.StageCleared) TallyStageClear();
    if (GameState.QuitConfirmed || GameState.TimeOver) GameState.Score = 0;
  }
  EXPECT_GT(stagesPlayed, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1, 2, 3));

}  // namespace
