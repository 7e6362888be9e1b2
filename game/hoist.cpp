// The hoist: chooses one action a tick from the held keys and the screen,
// then carries it out. Every obstacle is found by reading cells back.
#include "game/hoist.h"

#include "game/game_state.h"
#include "game/truck.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kStartColumn = 5;
constexpr int32_t kStartRow = 6;
constexpr int32_t kLeftmostColumn = 5;
constexpr int32_t kRightmostColumn = 35;
constexpr int32_t kTopRow = 6;
constexpr int32_t kBottomRow = 24;
constexpr int32_t kFieldTop = 7;  // beside the cable above this only the hoist stands
constexpr int32_t kBedRow = 25;
constexpr int32_t kMaxTimeLeft = 999;

bool Held(int32_t scanCode) {
  return IsKeyDown(scanCode) != 0;
}

// Any cell that is not blank blocks every later move of this tick.
void Probe(int32_t row, int32_t column) {
  if (ReadGlyph(row, column) != kBlank) HoistState.MoveBlocked = kTrue;
}

// A sideways move by `step`: the column the cable moves into, the cells
// beside head and claw, and with the claw open the cell between its jaws.
void ProbeSideways(int32_t row, int32_t column, int32_t step) {
  for (int32_t k = kFieldTop; k <= row - 2; ++k) Probe(k, column + step);
  Probe(row - 1, column + 2 * step);
  Probe(row, column + 2 * step);
  if (HoistState.Holding == 0) Probe(row, column);
}

void ProbeUp(int32_t row, int32_t column) {
  Probe(row - 2, column - 1);
  Probe(row - 2, column + 1);
}

// Below the jaws, and below whatever the claw holds (or its own middle cell
// when open).
void ProbeDown(int32_t row, int32_t column) {
  Probe(row + 1, column - 1);
  Probe(row + 1, column + 1);
  Probe(row + HoistState.Holding, column);
}

// Each test may set its action only while no test of this tick has found an
// obstacle, so a later free test wins over an earlier one.
void ChooseMove(int32_t row, int32_t column) {
  const bool right = Held(kScanRight), left = Held(kScanLeft);
  const bool up = Held(kScanUp), down = Held(kScanDown);
  if (right && !left) {
    ProbeSideways(row, column, +1);
    if (HoistState.MoveBlocked == 0) HoistState.HoistAction = MoveRight;
  }
  if (left && !right) {
    ProbeSideways(row, column, -1);
    if (HoistState.MoveBlocked == 0) HoistState.HoistAction = MoveLeft;
  }
  if (up && !down) {
    ProbeUp(row, column);
    if (HoistState.MoveBlocked == 0) HoistState.HoistAction = MoveUp;
  }
  if (down && !up) {
    ProbeDown(row, column);
    if (HoistState.MoveBlocked == 0) HoistState.HoistAction = MoveDown;
  }
}

// One grip or release per press: the bar must be seen up in between.
void ChooseSpace() {
  if (!Held(kScanSpace)) {
    HoistState.SpaceLatch = kTrue;
  } else if (HoistState.SpaceLatch != 0) {
    HoistState.SpaceLatch = kFalse;
    HoistState.HoistAction = GripOrRelease;
  }
}

// The letter that is due, held at the bottom over an empty bed cell, goes
// to the truck without a key.
void ChooseDelivery(int32_t row, int32_t column) {
  if (row != kBottomRow || HoistState.HeldGlyph <= kBlank) return;
  if (ReadGlyph(kBedRow, column) != kBedGlyph) return;
  if (HoistState.HeldGlyph != GameState.NextLetter) return;
  HoistState.HoistAction = Deliver;
  BonusShown = kTrue;
  BonusTicks = kBonusTicks;
  GameState.TimeLeft += GameState.TimeBonus;
  if (GameState.TimeLeft > kMaxTimeLeft) GameState.TimeLeft = kMaxTimeLeft;
}

// The claw never opens at the top row.
void GripOrReleaseHere() {
  const int32_t between = ReadGlyph(HoistState.HoistRow, HoistState.HoistColumn);
  if (HoistState.Holding == 0 && between > kBlank) {
    HoistState.Holding = 1;
    HoistState.HeldGlyph = between;
  } else if (HoistState.HoistRow > kTopRow) {
    HoistState.Holding = 0;
    HoistState.HeldGlyph = kBlank;
  }
}

// The letter leaves the claw; the truck draws it from now on.
void DeliverHere() {
  LoadTruck(HoistState.HeldGlyph, HoistState.HoistColumn);
  HoistState.Holding = 0;
  HoistState.HeldGlyph = kBlank;
  HoistState.HoistAction = Idle;
  MoveCursor(HoistState.HoistRow, HoistState.HoistColumn);
  PutText(" ");
}

}  // namespace

// SpaceLatch carries over: a bar still held from before the stage does
// nothing until it has been seen up.
void ResetHoist() {
  HoistState.HoistColumn = kStartColumn;
  HoistState.HoistRow = kStartRow;
  HoistState.HoistAction = Idle;
  HoistState.Holding = 0;
  HoistState.HeldGlyph = kBlank;
}

void ChooseHoistAction() {
  const int32_t column = HoistState.HoistColumn;
  const int32_t row = HoistState.HoistRow;
  HoistState.PrevHoistColumn = column;
  HoistState.PrevHoistRow = row;
  HoistState.HoistAction = Idle;
  HoistState.MoveBlocked = kFalse;
  ChooseMove(row, column);
  ChooseSpace();
  ChooseDelivery(row, column);
}

// The limits come after the tests: a free move past them does nothing.
void ApplyHoistAction() {
  HoistRecord& hoist = HoistState;
  switch (hoist.HoistAction) {
    case MoveLeft:
      if (hoist.HoistColumn > kLeftmostColumn) hoist.HoistColumn -= 1;
      break;
    case MoveRight:
      if (hoist.HoistColumn < kRightmostColumn) hoist.HoistColumn += 1;
      break;
    case MoveUp:
      if (hoist.HoistRow > kTopRow) hoist.HoistRow -= 1;
      break;
    case MoveDown:
      if (hoist.HoistRow < kBottomRow) hoist.HoistRow += 1;
      break;
    case GripOrRelease:
      GripOrReleaseHere();
      break;
    case Deliver:
      DeliverHere();
      break;
    default:
      break;
  }
}
