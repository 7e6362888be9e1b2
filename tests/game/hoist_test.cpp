// The hoist: which cells block which move, the choice of one action per
// tick, gripping and releasing, drawing and blanking, and delivery.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/hoist.h"
#include "game/hoist_drawing.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/stage_fixture.h"

namespace {

using Hoist = FreshProgram;
using Cell = std::pair<int32_t, int32_t>;

// Lets go of the five keys the hoist reads before pressing the ones named, so nothing held by an
// earlier call leaks into the next tick. An empty list leaves the hoist without input.
void HoldOnly(std::initializer_list<int32_t> scanCodes) {
  for (int32_t code : {kScanUp, kScanDown, kScanLeft, kScanRight, kScanSpace}) {
    HeadlessHoldKey(code, false);
  }
  for (int32_t code : scanCodes) HeadlessHoldKey(code, true);
}

// Sets the place and the load only, with Holding derived from the glyph so that the two agree.
// Nothing is drawn, and the previous position, the chosen action and SpaceLatch keep their values.
void PlaceHoist(int32_t row, int32_t column, int32_t heldGlyph = kBlank) {
  HoistState.HoistRow = row;
  HoistState.HoistColumn = column;
  HoistState.Holding = heldGlyph == kBlank ? 0 : 1;
  HoistState.HeldGlyph = heldGlyph;
}

// The order matters: ChooseHoistAction notes the old position before ApplyHoistAction changes it,
// and DrawHoist needs both, to wipe the old figure and draw the new one.
void StepHoist() {
  ChooseHoistAction();
  ApplyHoistAction();
  DrawHoist(HoistState.HoistColumn, HoistState.HoistRow, HoistState.PrevHoistColumn,
            HoistState.PrevHoistRow, HoistState.Holding, HoistState.HeldGlyph);
}

// One tick's hoist and truck work, in the stage loop's order.
void StepHoistAndTruck() {
  // The hoist goes first, so a letter delivered in this tick is already on the truck when
  // AdvanceTruck runs.
  StepHoist();
  AdvanceTruck();
  DrawTruck(TruckState.TruckColumn, TruckState.TruckCargo, TruckState.TruckParity);
}

// The hoist's place is that of its claw; `blocking` lists the cells, as row and column, where one
// obstacle must stop the move.
struct CollisionCase {
  const char* name;
  int32_t key, row, column, heldGlyph;
  std::vector<Cell> blocking;
};

// Puts a single obstacle on each cell of an otherwise blank screen in turn
// and collects the cells that stop the move.
std::set<Cell> BlockingCells(const CollisionCase& c) {
  std::set<Cell> found;
  HoldOnly({c.key});
  for (int32_t row = 1; row <= 30; ++row) {
    for (int32_t column = 1; column <= 40; ++column) {
      // Starts over for each cell, or the obstacles of earlier cells would still be on the screen
      // and be blamed on this one.
      UseHeadlessBackend();
      HoldOnly({c.key});
      PutGlyph(row, column, '*');
      PlaceHoist(c.row, c.column, c.heldGlyph);
      ChooseHoistAction();
      if (HoistState.MoveBlocked != 0) found.insert({row, column});
      // With a single direction held, a blocked move has no other action to fall back on, so Idle
      // and MoveBlocked must go together.
      EXPECT_EQ(HoistState.HoistAction == Idle, HoistState.MoveBlocked != 0);
    }
  }
  return found;
}

TEST_F(Hoist, EachMoveReadsExactlyItsCollisionCells) {
  // A sideways move reads the next column for the cable, from row 7 to two rows above the claw,
  // and two columns away for head and claw. At row 12 the cable part is rows 7 to 10, at row 9
  // just row 7, at row 8 none. An open claw also reads the cell between its jaws; a closed one
  // going down reads the cell below its letter instead. Going up reads two cells, both two rows
  // above the claw.
  const CollisionCase cases[] = {
      {"right, open, low",
       kScanRight,
       12,
       20,
       kBlank,
       {{7, 21}, {8, 21}, {9, 21}, {10, 21}, {11, 22}, {12, 22}, {12, 20}}},
      {"right, closed, low",
       kScanRight,
       12,
       20,
       'A',
       {{7, 21}, {8, 21}, {9, 21}, {10, 21}, {11, 22}, {12, 22}}},
      {"right, open, high (no cable cells)",
       kScanRight,
       8,
       20,
       kBlank,
       {{7, 22}, {8, 22}, {8, 20}}},
      {"right, open, row 9", kScanRight, 9, 20, kBlank, {{7, 21}, {8, 22}, {9, 22}, {9, 20}}},
      {"left, open, low",
       kScanLeft,
       12,
       20,
       kBlank,
       {{7, 19}, {8, 19}, {9, 19}, {10, 19}, {11, 18}, {12, 18}, {12, 20}}},
      {"left, closed, row 9", kScanLeft, 9, 10, '*', {{7, 9}, {8, 8}, {9, 8}}},
      {"up, open", kScanUp, 12, 20, kBlank, {{10, 19}, {10, 21}}},
      {"up, closed", kScanUp, 12, 20, 'B', {{10, 19}, {10, 21}}},
      {"up, top row", kScanUp, 6, 5, kBlank, {{4, 4}, {4, 6}}},
      {"down, open", kScanDown, 12, 20, kBlank, {{13, 19}, {13, 21}, {12, 20}}},
      {"down, closed", kScanDown, 12, 20, 'C', {{13, 19}, {13, 21}, {13, 20}}},
      {"down, bottom row", kScanDown, 24, 35, 'C', {{25, 34}, {25, 36}, {25, 35}}},
  };
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole sets catches a cell read needlessly as well as one that was missed.
    EXPECT_EQ(BlockingCells(c), std::set<Cell>(c.blocking.begin(), c.blocking.end()));
  }
}

// The keys held, the cells filled and the latch before the tick, then the action and the latch
// wanted after it. A latch of -1 means the bar has been seen up, 0 that its press is used or was
// never armed.
struct ChoiceCase {
  const char* name;
  std::vector<int32_t> keys;
  std::vector<Cell> obstacles;
  int32_t spaceLatch;
  int32_t action, latchAfter;
};

// The hoist at (12, 20), claw open and empty.
TEST_F(Hoist, OneActionPerTickByTheOrderOfTheTests) {
  // Sideways is tested first, then up or down, then space, and a later success replaces an earlier
  // one. With right and up held, an obstacle at (10, 19) stops only the up move, so MoveRight
  // stays; one at (12, 22) blocks the right move first, and that block also keeps up from being
  // chosen. A fresh space press still counts when a move is blocked.
  const ChoiceCase cases[] = {
      {"right and up free: the later test wins", {kScanRight, kScanUp}, {}, 0, MoveUp, -1},
      {"up blocked keeps right", {kScanRight, kScanUp}, {{10, 19}}, 0, MoveRight, -1},
      {"right blocked stops up too", {kScanRight, kScanUp}, {{12, 22}}, 0, Idle, -1},
      {"left blocked stops down too", {kScanLeft, kScanDown}, {{11, 18}}, 0, Idle, -1},
      {"left and down free", {kScanLeft, kScanDown}, {}, 0, MoveDown, -1},
      {"left and right cancel", {kScanLeft, kScanRight}, {}, 0, Idle, -1},
      {"up and down cancel", {kScanUp, kScanDown, kScanRight}, {}, 0, MoveRight, -1},
      {"a fresh space press replaces a move", {kScanRight, kScanSpace}, {}, -1, GripOrRelease, 0},
      {"a space bar still held does nothing", {kScanRight, kScanSpace}, {}, 0, MoveRight, 0},
      {"space press while blocked", {kScanDown, kScanSpace}, {{13, 19}}, -1, GripOrRelease, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadlessBackend();
    for (const Cell& cell : c.obstacles) PutGlyph(cell.first, cell.second, 'Q');
    // The same release and press as in HoldOnly, written out because the keys come in a vector and
    // not in an initializer list.
    for (int32_t code : {kScanUp, kScanDown, kScanLeft, kScanRight, kScanSpace}) {
      HeadlessHoldKey(code, false);
    }
    for (int32_t code : c.keys) HeadlessHoldKey(code, true);
    PlaceHoist(12, 20);
    HoistState.SpaceLatch = c.spaceLatch;
    ChooseHoistAction();
    EXPECT_EQ(HoistState.HoistAction, c.action);
    EXPECT_EQ(HoistState.SpaceLatch, c.latchAfter);
    // The old position is noted even in the cases that end Idle, so the drawing after them has a
    // valid place to wipe.
    EXPECT_EQ(HoistState.PrevHoistRow, 12);
    EXPECT_EQ(HoistState.PrevHoistColumn, 20);
  }
}

struct LimitCase {
  int32_t key, row, column;
  int32_t wantRow, wantColumn;
};

// The tests run first; a free move past a limit is chosen but does nothing.
TEST_F(Hoist, LimitsApplyAfterTheTests) {
  // Columns run from 5 to 35 and rows from 6 to 24. The first four cases start on a limit and stay
  // there; the last four start one cell inside and must still reach it.
  const LimitCase cases[] = {
      {kScanRight, 10, 35, 10, 35}, {kScanLeft, 10, 5, 10, 5},    {kScanUp, 6, 20, 6, 20},
      {kScanDown, 24, 20, 24, 20},  {kScanRight, 10, 34, 10, 35}, {kScanLeft, 10, 6, 10, 5},
      {kScanUp, 7, 20, 6, 20},      {kScanDown, 23, 20, 24, 20},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " at " << c.row << "," << c.column);
    UseHeadlessBackend();
    HoldOnly({c.key});
    PlaceHoist(c.row, c.column);
    ChooseHoistAction();
    EXPECT_NE(HoistState.HoistAction, Idle);
    ApplyHoistAction();
    EXPECT_EQ(HoistState.HoistRow, c.wantRow);
    EXPECT_EQ(HoistState.HoistColumn, c.wantColumn);
  }
}

TEST_F(Hoist, ResetPutsTheHoistAtItsStartAndKeepsTheSpaceLatch) {
  // Starts from values unlike those of a reset hoist, so a field that ResetHoist passed over would
  // show up below.
  HoistState = {30, 20, 1, 1, Deliver, kTrue, 1, 'Q', kTrue};
  ResetHoist();
  EXPECT_EQ(HoistState.HoistColumn, 5);
  EXPECT_EQ(HoistState.HoistRow, 6);
  EXPECT_EQ(HoistState.HoistAction, Idle);
  EXPECT_EQ(HoistState.Holding, 0);
  EXPECT_EQ(HoistState.HeldGlyph, kBlank);
  EXPECT_EQ(HoistState.SpaceLatch, kTrue);
}

// A freshly started program has SpaceLatch 0: a bar held from before does
// nothing until it has been seen up, and holding it grips only once.
TEST_F(Hoist, HeldSpaceBarGripsOrReleasesOnce) {
  DrawStageScene(1);
  PutGlyph(10, 20, 'A', LetterColour('A'));
  PlaceHoist(10, 20);
  HoldOnly({kScanSpace});
  StepHoist();
  EXPECT_EQ(HoistState.Holding, 0);
  // A tick with the bar up arms the latch; without it the next press would be ignored like the
  // first one.
  HoldOnly({});
  StepHoist();
  HoldOnly({kScanSpace});
  for (int32_t tick = 0; tick < 3; ++tick) StepHoist();
  EXPECT_EQ(HoistState.Holding, 1);
  EXPECT_EQ(HoistState.HeldGlyph, 'A');
  HoldOnly({});
  StepHoist();
  HoldOnly({kScanSpace});
  // The second press releases the letter; this works at row 10 because it is below the top row.
  StepHoist();
  EXPECT_EQ(HoistState.Holding, 0);
  EXPECT_EQ(HoistState.HeldGlyph, kBlank);
  EXPECT_EQ(ReadGlyph(10, 20), 'A');  // released where it was
  EXPECT_EQ(ReadColour(10, 20) % 256, LetterColour('A'));
}

TEST_F(Hoist, TheClawDoesNotOpenAtTheTopRow) {
  DrawStageScene(1);
  PlaceHoist(6, 12, 'B');
  // Arms the latch directly, in place of a tick with the bar up, so the press below counts as a
  // fresh one.
  HoistState.SpaceLatch = kTrue;
  HoldOnly({kScanSpace});
  StepHoist();
  EXPECT_EQ(HoistState.Holding, 1);
  EXPECT_EQ(HoistState.HeldGlyph, 'B');
  EXPECT_EQ(HoistState.SpaceLatch, 0);  // the press is used up
  EXPECT_EQ(ReadGlyph(6, 12), 'B');
}

TEST_F(Hoist, SpaceWithNothingBetweenTheJawsChangesNothing) {
  DrawStageScene(1);
  PlaceHoist(15, 12);
  HoistState.SpaceLatch = kTrue;
  HoldOnly({kScanSpace});
  StepHoist();
  // The action is chosen on the press alone; whether there is something to grip is found out only
  // when it is applied. Unlike Deliver, it is not set back to Idle afterwards.
  EXPECT_EQ(HoistState.HoistAction, GripOrRelease);
  EXPECT_EQ(HoistState.Holding, 0);
  EXPECT_EQ(HoistState.HeldGlyph, kBlank);
}

// A letter lowered around stays when the claw rises without gripping it;
// once released in mid-air it blocks sideways and downward moves.
TEST_F(Hoist, LetterBetweenOpenJawsStaysAndBlocks) {
  DrawStageScene(1);
  PutGlyph(11, 20, 'E', LetterColour('E'));
  // Going down from row 10 reads (11, 19), (11, 21) and the empty cell between the jaws, not (11,
  // 20), so the open claw can pass around the letter.
  PlaceHoist(10, 20);
  HoldOnly({kScanDown});
  StepHoist();
  EXPECT_EQ(HoistState.HoistRow, 11);
  EXPECT_EQ(ReadGlyph(11, 20), 'E');
  // Now the letter is in the claw's own cell, which an open claw reads for these three directions.
  for (int32_t key : {kScanDown, kScanLeft, kScanRight}) {
    HoldOnly({key});
    StepHoist();
    EXPECT_EQ(HoistState.HoistAction, Idle) << key;
  }
  // Going up does not read the cell between the jaws, so this is the one way out; wiping the old
  // claw must spare the letter.
  HoldOnly({kScanUp});
  StepHoist();
  EXPECT_EQ(HoistState.HoistRow, 10);
  EXPECT_EQ(ReadGlyph(11, 20), 'E');
  EXPECT_EQ(ReadColour(11, 20) % 256, LetterColour('E'));
}

// Draws the hoist at its start first, so that the step has an old figure to wipe. The return value
// holds characters, not colours, and HoistState keeps the new place for the caller to check.
std::string DrawnAfterMove(int32_t row, int32_t column, int32_t key, int32_t heldGlyph) {
  DrawStageScene(1);
  PlaceHoist(row, column, heldGlyph);
  DrawHoist(column, row, column, row, HoistState.Holding, heldGlyph);
  HoldOnly({key});
  StepHoist();
  return ScreenText();
}

// Passes the same place as old and new, so no move is involved, and leaves HoistState alone.
std::string DrawnFresh(int32_t row, int32_t column, int32_t heldGlyph) {
  DrawStageScene(1);
  DrawHoist(column, row, column, row, heldGlyph == kBlank ? 0 : 1, heldGlyph);
  return ScreenText();
}

struct MoveCase {
  int32_t row, column, key, heldGlyph;
  int32_t wantRow, wantColumn;
};

// After every kind of move the screen is exactly the hoist drawn afresh at
// its new place: nothing of the old figure is left, nothing else is wiped.
TEST_F(Hoist, MovesLeaveNoTrace) {
  // The first eight cases take the four directions with an open and a closed claw in mid-screen.
  // The others start or end at a limit, where the cable is shortest or the figure is nearest the
  // edge, or run at row 8, where no cable cell is tested.
  const MoveCase cases[] = {
      {12, 20, kScanRight, kBlank, 12, 21}, {12, 20, kScanRight, 'F', 12, 21},
      {12, 20, kScanLeft, kBlank, 12, 19},  {12, 20, kScanLeft, '*', 12, 19},
      {12, 20, kScanUp, kBlank, 11, 20},    {12, 20, kScanUp, 'G', 11, 20},
      {12, 20, kScanDown, kBlank, 13, 20},  {12, 20, kScanDown, 'H', 13, 20},
      {6, 5, kScanRight, 'I', 6, 6},        {7, 35, kScanUp, kBlank, 6, 35},
      {6, 35, kScanDown, kBlank, 7, 35},    {23, 6, kScanDown, 'J', 24, 6},
      {24, 6, kScanLeft, kBlank, 24, 5},    {8, 10, kScanLeft, kBlank, 8, 9},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " key " << c.key);
    UseHeadlessBackend();
    // Kept as a string before DrawnFresh runs, since that draws over the same screen.
    const std::string moved = DrawnAfterMove(c.row, c.column, c.key, c.heldGlyph);
    EXPECT_EQ(HoistState.HoistRow, c.wantRow);
    EXPECT_EQ(HoistState.HoistColumn, c.wantColumn);
    EXPECT_EQ(moved, DrawnFresh(c.wantRow, c.wantColumn, c.heldGlyph));
  }
}

// Cable, head and claw with their glyphs and colours.
TEST_F(Hoist, FigureGlyphsAndColours) {
  DrawStageScene(1);
  // DrawHoist takes the column before the row, the other way round from PlaceHoist: this is column
  // 10, row 8. The cable then fills rows 4 to 6, the head is on row 7 and the claw on row 8.
  DrawHoist(10, 8, 10, 8, 1, 'D');
  EXPECT_EQ(ReadGlyph(4, 10), 179);
  EXPECT_EQ(ReadGlyph(6, 10), 179);
  // A colour is the foreground plus 256 times the background, so this is 8 on 9, and `% 256`
  // elsewhere picks out the foreground.
  EXPECT_EQ(ReadColour(6, 10), 8 + 256 * 9);
  const int32_t head[] = {218, 193, 191};
  const int32_t claw[] = {'\\', 'D', '/'};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadGlyph(7, 9 + i), head[i]);
    EXPECT_EQ(ReadColour(7, 9 + i), 7 + 256 * 9);
    EXPECT_EQ(ReadGlyph(8, 9 + i), claw[i]);
  }
  EXPECT_EQ(ReadColour(8, 10) % 256, LetterColour('D'));
  EXPECT_EQ(ReadColour(8, 11) % 256, 7);
  DrawHoist(10, 8, 10, 8, 1, '*');
  EXPECT_EQ(ReadColour(8, 10) % 256, kStarColour);
  // At the top row the cable is down to the single cell in row 4. The open claw has its jaws the
  // other way round from the closed one, with a blank between them.
  DrawStageScene(1);
  DrawHoist(10, 6, 10, 6, 0, kBlank);
  EXPECT_EQ(ReadGlyph(4, 10), 179);
  EXPECT_EQ(ReadGlyph(5, 10), 193);
  EXPECT_EQ(ReadGlyph(6, 9), '/');
  EXPECT_EQ(ReadGlyph(6, 10), kBlank);
  EXPECT_EQ(ReadGlyph(6, 11), '\\');
}

// The truck stands with its bed cells at columns 11 and 12; the hoist holds
// the due letter "A" one row above the bottom, over column 12.
class Delivery : public FreshProgram {
 protected:
  // The base class must set up first, as the lines after it change the state it prepares.
  void SetUp() override {
    FreshProgram::SetUp();
    GameState.Stage = 0;
    SetStageParameters();
    DrawStageScene(1);
    TruckState = {Waiting, 10, 9, 0, kBlank, 0};
    // Delivery is decided by reading the screen below the claw, so the truck has to be drawn and
    // not just placed in TruckState.
    DrawTruck(10, kBlank, 0);
    PlaceHoist(23, 12, 'A');
    DrawHoist(12, 23, 12, 23, 1, 'A');
    HoistState.SpaceLatch = kTrue;
  }
};

TEST_F(Delivery, ReachingTheBottomDoesNotDeliverTheNextTickDoes) {
  // The delivery test sees the hoist where the tick began. In the first tick that is row 23, so it
  // only moves down; in the second it is row 24, and the letter goes over even with no key held.
  GameState.TimeLeft = 50;
  HoldOnly({kScanDown});
  StepHoistAndTruck();
  EXPECT_EQ(HoistState.HoistAction, MoveDown);
  EXPECT_EQ(HoistState.HoistRow, 24);
  EXPECT_EQ(HoistState.Holding, 1);
  EXPECT_EQ(TruckState.TruckPhase, Waiting);
  EXPECT_EQ(GameState.TimeLeft, 50);

  HoldOnly({});
  StepHoistAndTruck();
  EXPECT_EQ(HoistState.HoistAction, Idle);  // Deliver sets it back
  // The bonus of 5 is added to the 50 left.
  EXPECT_EQ(GameState.TimeLeft, 55);
  EXPECT_EQ(BonusShown, kTrue);
  EXPECT_EQ(BonusTicks, 6);
  EXPECT_EQ(HoistState.Holding, 0);
  EXPECT_EQ(HoistState.HeldGlyph, kBlank);
  EXPECT_EQ(ReadGlyph(24, 12), kBlank);
  EXPECT_EQ(ReadGlyph(24, 11), '/');
  EXPECT_EQ(TruckState.TruckPhase, Loaded);
  EXPECT_EQ(TruckState.TruckTicks, 1);  // the delivery tick counts
  EXPECT_EQ(ReadGlyph(25, 12), 'A');
  EXPECT_EQ(ReadColour(25, 12) % 256, LetterColour('A'));
  // The letter takes only the bed cell right below the claw; the other one stays free.
  EXPECT_EQ(ReadGlyph(25, 11), '_');

  StepHoistAndTruck();  // nothing more to deliver
  EXPECT_EQ(HoistState.HoistAction, Idle);
  EXPECT_EQ(GameState.TimeLeft, 55);
}

TEST_F(Delivery, DeliveryReplacesASpacePressAndUsesUpTheLatch) {
  HoldOnly({kScanDown});
  StepHoistAndTruck();
  // Both keys would give an action of their own, but the delivery test comes last and wins. The
  // press is used up all the same, so a bar still held cannot grip or release in the next tick.
  HoldOnly({kScanSpace, kScanLeft});
  ChooseHoistAction();
  EXPECT_EQ(HoistState.HoistAction, Deliver);
  EXPECT_EQ(HoistState.SpaceLatch, 0);
}

TEST_F(Delivery, TimeLeftIsCappedAt999) {
  GameState.TimeLeft = 995;
  // 995 and a bonus of 10 would make 1005, which is cut to 999.
  GameState.TimeBonus = 10;
  HoldOnly({kScanDown});
  StepHoistAndTruck();
  HoldOnly({});
  StepHoistAndTruck();
  EXPECT_EQ(GameState.TimeLeft, 999);
}

// What the claw holds, which letter is due, and what the screen shows at (25, 12), the cell below
// the claw.
struct NoDeliveryCase {
  const char* name;
  int32_t heldGlyph, nextLetter, bedGlyph;
};

TEST_F(Delivery, OnlyTheDueLetterOverAnEmptyBedCellIsDelivered) {
  // Each case breaks one condition and keeps the others. The loop sets the three values anew each
  // time, so no case depends on the one before it.
  const NoDeliveryCase cases[] = {
      {"another letter", 'B', 'A', '_'},
      {"a star", '*', 'A', '_'},
      {"bed cell taken", 'A', 'A', 'C'},
      {"no truck below", 'A', 'A', kBlank},
  };
  for (const NoDeliveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceHoist(24, 12, c.heldGlyph);
    GameState.NextLetter = c.nextLetter;
    PutGlyph(25, 12, c.bedGlyph);
    HoldOnly({});
    ChooseHoistAction();
    EXPECT_EQ(HoistState.HoistAction, Idle);
  }
}

// The test reads the screen as the previous tick left it: a truck still
// driving in takes the letter once its bed cell has been drawn below it.
TEST_F(Delivery, ATruckDrivingInTakesTheLetterAsSoonAsItsBedIsBelow) {
  // Redraws the scene to remove the waiting truck that SetUp drew; its bed would otherwise be
  // below the claw from the start.
  DrawStageScene(1);
  TruckState = {DrivingIn, 5, 20, 0, kBlank, 0};
  DrawTruck(5, kBlank, 0);
  PlaceHoist(24, 12, 'A');
  HoldOnly({});
  int32_t ticks = 0;
  // The bound of 20 ends the loop if the truck never takes the letter, and the count below then
  // fails.
  while (TruckState.TruckPhase == DrivingIn && ticks < 20) {
    StepHoistAndTruck();
    ++ticks;
  }
  // Bed cells reach column 12 with the truck at column 10 (after 5 ticks);
  // the next tick delivers.
  EXPECT_EQ(ticks, 6);
  // The delivery tick finds the truck at column 10 and leaves it there, now Loaded.
  EXPECT_EQ(TruckState.TruckColumn, 10);
  EXPECT_EQ(TruckState.TruckPhase, Loaded);
  EXPECT_EQ(ReadGlyph(25, 12), 'A');
}

}  // namespace
