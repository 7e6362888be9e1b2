// A whole run on the headless backend, from start-up to the exit status:
// title, instructions, a stage cleared by the test player, the tally, a
// stage lost on time, the banner, the title again, and Escape.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/saves/hiscore_file.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_player.h"

namespace {

bool Shows(const std::string& text) {
  return ScreenText().find(text) != std::string::npos;
}

// What the run showed, seen from the pause hook.
struct Sightings {
  int titles = 0;  // title screens entered
  bool instructions = false;
  bool tally = false;
  bool banner = false;
  int32_t scoreAfterTally = -1;
};

TEST(WholeRun, TitleToTitleAndOut) {
  TempDirectory directory;
  std::ofstream("hiscore.txt", std::ios::binary) << "hi-score\r\n 100\r\n";
  ResetProgramState();
  UseHeadlessBackend();
  Sightings seen;
  bool onTitle = false;
  HeadlessOnPause([&](int32_t ms) {
    const bool title = ms == 10 && Shows("press space key");
    if (title && !onTitle && ++seen.titles == 1) HeadlessType(kKeySpace);
    onTitle = title;
    if (ms == 10 && Shows("PICK UP or RELEASE") && !seen.instructions) {
      seen.instructions = true;
      HeadlessType("x");
    }
    if (GameState.Stage == 1) TestPlayerStep();  // stage 2 is left to run out of time
    if (ms == 1000 && Shows("Stage Clear")) {
      seen.tally = true;
      seen.scoreAfterTally = GameState.Score;
    }
    if (ms == 3000 && Shows("TTTTT") && !seen.banner) {
      seen.banner = true;
      HeadlessType(kKeyEscape);  // waits in the queue for the title screen
    }
  });

  EXPECT_EQ(RunProgram(), 0);

  EXPECT_EQ(seen.titles, 2);
  EXPECT_TRUE(seen.instructions);
  EXPECT_TRUE(seen.tally);
  EXPECT_TRUE(seen.banner);
  EXPECT_EQ(GameState.Stage, 2);
  EXPECT_EQ(GameState.TimeOver, kTrue);
  EXPECT_EQ(GameState.TitleChoice, kTrue);
  // Stage 1's three letters and its seconds left; nothing scored in stage 2.
  EXPECT_GT(seen.scoreAfterTally, 30);
  EXPECT_EQ(GameState.Score, seen.scoreAfterTally);
  EXPECT_EQ(GameState.HiScore, GameState.Score);
  EXPECT_EQ(ReadWholeFile("hiscore.txt"), HiScoreFileBytes(GameState.Score));
  EXPECT_EQ(TakeKey(), "");
}

}  // namespace
