// The tick's order and what follows from it: the clock rule, the one key a
// tick takes, the quit dialog, and how the program starts and ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"

namespace {

class FlowTest : public ::testing::Test {
 protected:
  // The tests share the program's global state, so each starts from a reset, a new headless
  // backend and a fixed random seed.
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
    SeedRandom(42);
  }

  // Sets up stage 1 and runs its first tick.
  static void StartStageOne() {
    SetUpStage();
    RunTick();
  }

  static bool DialogOnScreen() { return ScreenText().find("QUIT? [Y/N]") != std::string::npos; }

  // A member, so it is set up before SetUp runs and lasts until the test is over.
  TempDirectory directory_;
};

TEST_F(FlowTest, FirstTickOfAStageTakesOneSecondOff) {
  SetUpStage();
  EXPECT_EQ(GameState.TimeLeft, 70);
  RunTick();
  EXPECT_EQ(GameState.TimeLeft, 69);
}

TEST_F(FlowTest, ClockCountsWholeSecondsNotTicks) {
  StartStageOne();
  const int64_t start = HeadlessNowMs();
  while (HeadlessNowMs() - start < 10'000) RunTick();  // 112 ticks
  // 112 ticks have passed but only ten seconds, so the clock goes from 69 to 59.
  EXPECT_EQ(GameState.TimeLeft, 69 - 10);
}

TEST_F(FlowTest, LongQuitDialogCostsAtMostOneSecond) {
  StartStageOne();
  HeadlessType(kKeyEscape);
  // The answer is due five seconds ahead, so the single RunTick below stays in the dialog until
  // then, yet the clock only drops from 69 to 68.
  HeadlessTypeAt(HeadlessNowMs() + 5'000, "n");
  const int64_t before = HeadlessNowMs();
  RunTick();
  EXPECT_GE(HeadlessNowMs() - before, 5'000);
  EXPECT_EQ(GameState.QuitConfirmed, 0);
  EXPECT_EQ(GameState.TimeLeft, 68);
  EXPECT_FALSE(DialogOnScreen());
}

// A tick takes the first waiting key and drops the rest: "a" is used, and the Escape behind it
// reaches neither this tick nor the next.
TEST_F(FlowTest, SecondKeyTypedBetweenTwoTicksIsDiscarded) {
  StartStageOne();
  HeadlessType("a");
  HeadlessType(kKeyEscape);
  RunTick();
  EXPECT_EQ(TickKey, "a");
  EXPECT_EQ(GameState.QuitConfirmed, 0);
  RunTick();
  EXPECT_EQ(TickKey, "");
  EXPECT_EQ(GameState.QuitConfirmed, 0);
}

TEST_F(FlowTest, EscapeTypedDuringThePauseOpensTheDialogAtTheNextTick) {
  StartStageOne();
  bool dialogSeen = false;
  // Looks at every pause, because the dialog opens and closes within one RunTick and could not be
  // seen after it.
  HeadlessOnPause([&](int32_t) { dialogSeen = dialogSeen || DialogOnScreen(); });
  // 45 ms falls inside the tick's 90 ms pause, after that tick has read its key, so the Escape
  // waits for the next one.
  HeadlessTypeAt(HeadlessNowMs() + 45, kKeyEscape);
  HeadlessTypeAt(HeadlessNowMs() + 1'000, "y");
  RunTick();
  EXPECT_EQ(GameState.QuitConfirmed, 0);
  EXPECT_FALSE(dialogSeen);
  RunTick();
  EXPECT_EQ(GameState.QuitConfirmed, kTrue);
  EXPECT_TRUE(dialogSeen);
}

TEST_F(FlowTest, ClockAtZeroRunsOneMoreSecondBeforeTimeOver) {
  StartStageOne();
  GameState.TimeLeft = 1;
  while (GameState.TimeLeft > 0) RunTick();
  // The second in which the clock reached 0. Time over must come in the very next one, with the
  // clock held at 0 rather than going below it.
  const int32_t secondAtZero = ThisSecond;
  EXPECT_EQ(GameState.TimeOver, 0);
  while (GameState.TimeOver == 0) {
    RunTick();
    EXPECT_EQ(GameState.TimeLeft, 0);
  }
  EXPECT_EQ(ThisSecond, secondAtZero + 1);
}

TEST_F(FlowTest, ConfirmedQuitEndsTheGameAfterThatTick) {
  // Both times are on the headless clock: the dialog opens at about 1 s and is answered at 1.5 s,
  // so ending before 2 s shows that no further play followed. A capital Y counts as yes.
  HeadlessTypeAt(1'000, kKeyEscape);
  HeadlessTypeAt(1'500, "Y");
  PlayGame();
  EXPECT_EQ(GameState.QuitConfirmed, kTrue);
  EXPECT_EQ(GameState.Stage, 1);
  EXPECT_EQ(GameState.TimeOver, 0);
  EXPECT_EQ(GameState.StageCleared, 0);
  EXPECT_LT(HeadlessNowMs(), 2'000);
}

TEST_F(FlowTest, EscapeOnTheTitleEndsTheProgramWithStatusZeroAndAnEmptyQueue) {
  HeadlessType(kKeyEscape);
  HeadlessType("a");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(GameState.TitleChoice, kTrue);
  // The "a" typed behind the Escape was never used by the title; the program has to empty the
  // queue before it ends.
  EXPECT_EQ(TakeKey(), "");
  EXPECT_TRUE(std::filesystem::exists("hiscore.txt"));
}

}  // namespace
