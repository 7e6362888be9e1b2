// The scripted test player clears the first stages on its own, through the
// real stage loop, seeing only the screen and holding only keys.
#include <gtest/gtest.h>

#include <vector>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/hoist.h"
#include "game/hoist_drawing.h"
#include "game/screens/stage_clear_tally.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/stage_fixture.h"
#include "tests/support/test_player.h"

namespace {

using TestPlayer = FreshProgram;

// Stages 1 to 3 for several seeds: each ends cleared with every letter
// carried away, scored 10 a letter before the tally and the seconds left
// after it.
TEST_F(TestPlayer, ClearsStagesOneToThree) {
  for (double seed : {1.0, 2.0, 3.0, 4.0, 5.0}) {
    SCOPED_TRACE(seed);
    ResetProgramState();
    UseHeadlessBackend();
    SeedRandom(seed);
    AttachTestPlayer();
    GameState.HiScore = 1000;
    int32_t score = 0;
    for (int32_t stage = 1; stage <= 3; ++stage) {
      SCOPED_TRACE(stage);
      PlayStage();
      ASSERT_EQ(GameState.StageCleared, kTrue) << ScreenText();
      ASSERT_EQ(GameState.TimeOver, 0);
      EXPECT_EQ(GameState.Stage, stage);
      EXPECT_EQ(GameState.NextLetter, 65 + GameState.LetterCount);
      score += 10 * GameState.LetterCount;
      EXPECT_EQ(GameState.Score, score);
      score += 10 * GameState.TimeLeft;
      TallyStageClear();
      EXPECT_EQ(GameState.Score, score);
    }
    DetachTestPlayer();
  }
}

struct Glyph {
  int32_t row, column, glyph;
};

struct LookCase {
  const char* name;
  int32_t hoistRow, hoistColumn, held;
  std::vector<Glyph> field;
  int32_t wantKey;  // the one key held afterwards, 0 for none
};

// Decisions from a hand-drawn screen. The hoist's record is left at its
// start values on purpose: the player must read the hoist off the screen.
TEST_F(TestPlayer, DecidesFromTheScreenAlone) {
  const LookCase cases[] = {
      {"letter to the right", 6, 10, kBlank, {{15, 20, 'A'}}, kScanRight},
      {"letter to the left", 6, 30, kBlank, {{15, 20, 'A'}}, kScanLeft},
      {"letter below", 9, 20, kBlank, {{15, 20, 'A'}}, kScanDown},
      {"letter between the jaws", 15, 20, kBlank, {{15, 20, 'A'}}, kScanSpace},
      {"the lowest letter is due", 6, 20, kBlank, {{15, 20, 'B'}, {15, 10, 'A'}}, kScanLeft},
      {"a star in the way is taken first", 9, 20, kBlank, {{15, 20, 'A'}, {12, 21, '*'}}, kScanUp},
      {"gripped letter, no truck: up and wait", 15, 20, 'A', {}, kScanUp},
      {"gripped letter at the top, no truck", 6, 20, 'A', {}, 0},
      {"gripped star is taken out of the way", 6, 20, '*', {{15, 20, 'A'}}, kScanLeft},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadlessBackend();
    AttachTestPlayer();
    DrawStageScene(1);
    for (const Glyph& g : c.field) PutGlyph(g.row, g.column, g.glyph);
    DrawHoist(c.hoistColumn, c.hoistRow, c.hoistColumn, c.hoistRow, c.held == kBlank ? 0 : 1,
              c.held);
    TestPlayerStep();
    for (int32_t key : {kScanUp, kScanDown, kScanLeft, kScanRight, kScanSpace}) {
      EXPECT_EQ(IsKeyDown(key), key == c.wantKey ? kTrue : kFalse) << key;
    }
  }
}

// The space bar goes up for a tick between two presses, so each press
// counts (a held bar grips or releases only once).
TEST_F(TestPlayer, LetsTheSpaceBarUpBetweenPresses) {
  AttachTestPlayer();
  DrawStageScene(1);
  PutGlyph(15, 20, 'A');
  DrawHoist(20, 15, 20, 15, 0, kBlank);
  TestPlayerStep();
  EXPECT_EQ(IsKeyDown(kScanSpace), kTrue);
  TestPlayerStep();  // the screen has not changed: it still wants to grip
  EXPECT_EQ(IsKeyDown(kScanSpace), kFalse);
  TestPlayerStep();
  EXPECT_EQ(IsKeyDown(kScanSpace), kTrue);
}

// A truck is taken as ready only once it has stood still for a tick.
TEST_F(TestPlayer, CarriesTheDueLetterToATruckThatStands) {
  AttachTestPlayer();
  DrawStageScene(1);
  DrawHoist(20, 6, 20, 6, 1, 'A');
  DrawTruck(10, kBlank, 0);
  TestPlayerStep();
  EXPECT_EQ(IsKeyDown(kScanLeft), kFalse);
  TestPlayerStep();
  EXPECT_EQ(IsKeyDown(kScanLeft), kTrue);
  DrawStageScene(1);
  DrawHoist(12, 20, 12, 20, 1, 'A');
  DrawTruck(10, kBlank, 0);
  TestPlayerStep();
  EXPECT_EQ(IsKeyDown(kScanDown), kTrue);
}

}  // namespace
