// The truck's schedule, its drawing at the screen's edges and the scoring
// when it leaves.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/stage_fixture.h"

namespace {

using Truck = FreshProgram;

// Rows count from 1, so `row - 1` newlines are skipped to reach the start. A last row without a
// newline still works, because substr clamps the oversized length. The row must exist: past the
// end, find returns npos and the + 1 wraps the search back to the first row.
std::string Line(const std::string& screen, int32_t row) {
  size_t start = 0;
  for (int32_t r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

// The glyph codes of `count` cells of a row, as bytes.
std::string Cells(int32_t row, int32_t first, int32_t count) {
  // One byte per cell, so offsets in the result match columns; the cab's glyph 219 reads back as
  // "\xdb".
  std::string cells;
  for (int32_t column = first; column < first + count; ++column) {
    cells += static_cast<char>(ReadGlyph(row, column));
  }
  return cells;
}

// One truck position with the two full rows expected there.
struct ClipCase {
  int32_t column;
  const char* body;    // row 25, all 40 columns
  const char* wheels;  // row 26
};

TEST_F(Truck, DrawingIsClippedAtBothEdgesAndNeverCoversTheScenery) {
  // The cargo is drawn with parity 0, which puts it at column + 2, beside the empty bed cell at
  // column + 1 and the cab at column + 3. At -3 the cab would fall on column 0, so nothing shows;
  // at -2 it appears in column 1. From 35 on the cab is hidden behind the scenery in columns 38 to
  // 40, and at 37 the whole truck is.
  const ClipCase cases[] = {
      {-3, "                                     ███", "                                     ███"},
      {-2, "█                                    ███", "O                                    ███"},
      {-1, "A█                                   ███", " O                                   ███"},
      {0, "_A█                                  ███", "O O                                  ███"},
      {1, " _A█                                 ███", " O O                                 ███"},
      {20, "                    _A█              ███", "                    O O              ███"},
      {34, "                                  _A████", "                                  O O███"},
      {35, "                                   _A███", "                                   O ███"},
      {36, "                                    _███", "                                    O███"},
      {37, "                                     ███", "                                     ███"},
      {38, "                                     ███", "                                     ███"},
      {41, "                                     ███", "                                     ███"},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.column);
    DrawStageScene(1);
    DrawTruck(c.column, 'A', 0);
    const std::string screen = ScreenText();
    EXPECT_EQ(Line(screen, 25), c.body);
    EXPECT_EQ(Line(screen, 26), c.wheels);
  }
}

TEST_F(Truck, CargoShowsInTheBedCellOfItsParityInItsColour) {
  DrawStageScene(1);
  DrawTruck(10, 'A', 0);
  EXPECT_EQ(Cells(25, 10, 4), " _A\xdb");
  // Column 10 is offset 9 in the string. The four cells are the blank behind the truck, the two
  // bed cells and the cab.
  EXPECT_EQ(Line(ScreenForegrounds(), 25).substr(9, 4), "ffdb");
  EXPECT_EQ(Line(ScreenForegrounds(), 26).substr(9, 4), "0000");
  EXPECT_EQ(Line(ScreenBackgrounds(), 25).substr(9, 4), "9999");
  DrawTruck(10, 'B', 1);
  EXPECT_EQ(Cells(25, 10, 4), " B_\xdb");
  EXPECT_EQ(Line(ScreenForegrounds(), 25).substr(9, 4), "fcfb");
  DrawTruck(10, kBlank, 1);  // an empty truck looks the same either way
  EXPECT_EQ(Cells(25, 10, 4), " __\xdb");
}

// The truck's own column is drawn blank, which clears the bed cell of the step before; this relies
// on moving one column per drawing. From 10 to 11, column 11 is wiped, and so is the old wheel in
// column 13, now the gap between the wheels.
TEST_F(Truck, EachStepWipesTheColumnItLeft) {
  DrawStageScene(1);
  DrawTruck(10, kBlank, 0);
  DrawTruck(11, kBlank, 0);
  EXPECT_EQ(Cells(25, 10, 6), "  __\xdb ");
  EXPECT_EQ(Cells(26, 10, 6), "  O O ");
}

TEST_F(Truck, DispatchSetsUpAnEmptyTruckOffTheLeftEdge) {
  SeedRandom(9.0);
  // Seeding twice alike makes AdvanceTruck draw the same number as this line, provided the stop is
  // the first number drawn after the seed.
  const auto expectedStop = static_cast<int32_t>(RandomUnit() * 30) + 3;
  SeedRandom(9.0);
  // Leftovers of an earlier round, unlike the values expected below, so that a field left unset
  // would show.
  TruckState = {DrivingOut, 41, 7, 5, 'C', 1};
  ResetTruck();
  AdvanceTruck();
  EXPECT_EQ(TruckState.TruckPhase, DrivingIn);
  EXPECT_EQ(TruckState.TruckColumn, -3);
  EXPECT_EQ(TruckState.TruckStop, expectedStop);
  EXPECT_EQ(TruckState.TruckTicks, 0);
  EXPECT_EQ(TruckState.TruckCargo, kBlank);
  EXPECT_EQ(TruckState.TruckParity, 1);  // kept
}

TEST_F(Truck, StopsAreDrawnFrom3To32) {
  for (double seed = 1.0; seed <= 300.0; ++seed) {
    SeedRandom(seed);
    // The stop is drawn in the dispatch tick, so the phase is put back for each seed.
    TruckState.TruckPhase = Dispatch;
    AdvanceTruck();
    ASSERT_GE(TruckState.TruckStop, 3);
    ASSERT_LE(TruckState.TruckStop, 32);
  }
}

// Counts the ticks (AdvanceTruck calls) until the phase changes.
int32_t TicksInPhase() {
  // The tick that changes the phase is counted too. The limit of 1000 turns a phase that doesn't
  // end into a failed expectation instead of a hang.
  const int32_t phase = TruckState.TruckPhase;
  int32_t ticks = 0;
  while (TruckState.TruckPhase == phase && ticks < 1000) {
    AdvanceTruck();
    ++ticks;
  }
  return ticks;
}

TEST_F(Truck, DrivesInToOneBeyondItsStopAndWaitsThere) {
  for (int32_t stop : {3, 17, 32}) {
    SCOPED_TRACE(stop);
    TruckState = {DrivingIn, -3, stop, 0, kBlank, 0};
    // One column a tick from -3 to stop + 1: a stop of 3 takes 7 ticks and ends in column 4.
    EXPECT_EQ(TicksInPhase(), stop + 4);
    EXPECT_EQ(TruckState.TruckPhase, Waiting);
    EXPECT_EQ(TruckState.TruckColumn, stop + 1);
    for (int32_t tick = 0; tick < 50; ++tick) AdvanceTruck();
    EXPECT_EQ(TruckState.TruckPhase, Waiting);
    EXPECT_EQ(TruckState.TruckColumn, stop + 1);
  }
}

TEST_F(Truck, LoadingPutsTheLetterInTheBedCellBelowTheHoist) {
  // 4 and 33 are the ends of the waiting range, one beyond the stops 3 and 32.
  for (int32_t column : {4, 9, 20, 33}) {
    for (int32_t offset : {1, 2}) {
      SCOPED_TRACE(testing::Message() << column << "+" << offset);
      DrawStageScene(1);
      // The parity starts as the wrong one for this offset (0 for offset 1, 1 for offset 2), so
      // the letter lands under the hoist only if LoadTruck sets it.
      TruckState = {Waiting, column, column - 1, 0, kBlank, 1 - offset % 2};
      LoadTruck('D', column + offset);
      DrawTruck(TruckState.TruckColumn, TruckState.TruckCargo, TruckState.TruckParity);
      EXPECT_EQ(ReadGlyph(25, column + offset), 'D');
      EXPECT_EQ(ReadColour(25, column + offset) % 256, LetterColour('D'));
      // The other bed cell: 3 - offset swaps 1 and 2.
      EXPECT_EQ(ReadGlyph(25, column + 3 - offset), '_');
      EXPECT_EQ(TruckState.TruckPhase, Loaded);
    }
  }
}

// A truck loaded while still driving in stops where it is; a loaded truck
// stands five ticks (the delivery tick included) and moves on the sixth.
TEST_F(Truck, LoadedTruckStandsFiveTicksThenDrivesOut) {
  TruckState = {DrivingIn, 8, 20, 0, kBlank, 0};
  LoadTruck('A', 10);
  for (int32_t tick = 1; tick <= 5; ++tick) {
    AdvanceTruck();
    EXPECT_EQ(TruckState.TruckColumn, 8) << tick;
  }
  // The phase has changed by the fifth tick while the column has not; the first step out comes
  // with the next tick.
  EXPECT_EQ(TruckState.TruckPhase, DrivingOut);
  AdvanceTruck();
  EXPECT_EQ(TruckState.TruckColumn, 9);
}

struct DepartureCase {
  int32_t score, hiScore, nextLetter, letterCount;
  int32_t wantScore, wantHiScore, wantCleared;
};

TEST_F(Truck, ScoresOnlyOnceTheTruckHasLeft) {
  // 990 reaches the high score without raising it, 1000 passes it. With 3 letters 'C' clears the
  // stage; with 26, 'Y' doesn't and 'Z' does.
  const DepartureCase cases[] = {
      {0, 1000, 'A', 3, 10, 1000, 0},       {990, 1000, 'B', 3, 1000, 1000, 0},
      {1000, 1000, 'C', 3, 1010, 1010, -1}, {500, 500, 'Y', 26, 510, 510, 0},
      {500, 200, 'Z', 26, 510, 510, -1},
  };
  for (const DepartureCase& c : cases) {
    SCOPED_TRACE(c.nextLetter);
    GameState.Score = c.score;
    GameState.HiScore = c.hiScore;
    GameState.NextLetter = c.nextLetter;
    GameState.LetterCount = c.letterCount;
    // Neither outcome is 7, so a departure that doesn't clear the stage must still write 0.
    GameState.StageCleared = 7;
    TruckState = {DrivingOut, 30, 29, 5, c.nextLetter, 0};
    EXPECT_EQ(TicksInPhase(), 11);  // columns 31 to 41
    EXPECT_EQ(TruckState.TruckPhase, Dispatch);
    EXPECT_EQ(GameState.Score, c.wantScore);
    EXPECT_EQ(GameState.HiScore, c.wantHiScore);
    EXPECT_EQ(GameState.NextLetter, c.nextLetter + 1);
    EXPECT_EQ(GameState.StageCleared, c.wantCleared);
  }
}

// A whole round as the tick draws it: nothing in the dispatch tick, the cab
// first, the truck gone behind the scenery before it counts.
TEST_F(Truck, OneRoundAsSeenOnTheScreen) {
  DrawStageScene(1);
  GameState.NextLetter = 'A';
  GameState.LetterCount = 3;
  TruckState = {};
  // Advancing comes before drawing, so each picture shows the state after the tick.
  auto tick = [] {
    AdvanceTruck();
    DrawTruck(TruckState.TruckColumn, TruckState.TruckCargo, TruckState.TruckParity);
  };
  tick();
  EXPECT_EQ(Cells(25, 1, 37), std::string(37, ' '));
  tick();
  // The second tick moves the truck to -2, which brings the cab, at column + 3, into column 1.
  EXPECT_EQ(ReadGlyph(25, 1), 219);
  while (TruckState.TruckPhase != Waiting) tick();
  const int32_t column = TruckState.TruckColumn;
  LoadTruck('A', column + 2);
  tick();
  EXPECT_EQ(ReadGlyph(25, column + 2), 'A');
  while (TruckState.TruckColumn < 37) tick();
  EXPECT_EQ(Cells(25, 1, 37), std::string(37, ' '));
  EXPECT_EQ(Cells(26, 1, 37), std::string(37, ' '));
  // At column 37 the truck is out of sight but still driving; the score comes when it reaches 41.
  EXPECT_EQ(GameState.Score, 0);
  while (TruckState.TruckPhase != Dispatch) tick();
  EXPECT_EQ(GameState.Score, 10);
  EXPECT_EQ(GameState.NextLetter, 'B');
}

}  // namespace
