#include "tests/support/test_player.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kTickPauseMs = 90;
constexpr int32_t kBlankGlyph = 32;
constexpr int32_t kTravelRow = 6;  // sideways moves never meet anything up here
constexpr int32_t kParkRow = 7;
constexpr int32_t kBottomRow = 24;
constexpr int32_t kBedRow = 25;
constexpr int32_t kBedGlyph = '_';
constexpr int32_t kCabGlyph = 219;
constexpr int32_t kCabColour = 11;
constexpr int32_t kHoistColour = 7;
constexpr int32_t kCableGlyph = 179;
constexpr int32_t kLeftmostColumn = 5;
constexpr int32_t kRightmostColumn = 35;
constexpr size_t kMaxBlockerDepth = 40;
// A glyph left hanging in the air closes every shaft through its row.
constexpr int32_t kFloatingCost = 15;

struct Cell {
  int32_t row = 0;  // 0: none
  int32_t column = 0;
};

struct HoistView {
  int32_t row = 0;  // 0: not on the screen
  int32_t column = 0;
  int32_t holding = 0;
  bool carriesDue = false;
};

struct Keys {
  bool up = false, down = false, left = false, right = false, space = false;
};

// All the player keeps between ticks: what it cannot read off the screen.
struct Memory {
  int32_t lastCabColumn = 0;
  bool spaceHeld = false;
} memory;

HoistView hoist;  // read afresh every tick

int32_t Foreground(int32_t row, int32_t column) {
  return ReadColour(row, column) % 256;
}

bool IsLetter(int32_t glyph) {
  return glyph >= 'A' && glyph <= 'Z';
}

HoistView FindHoist() {
  for (int32_t head = kTravelRow - 1; head < kBottomRow; ++head) {
    for (int32_t column = kLeftmostColumn; column <= kRightmostColumn; ++column) {
      if (ReadGlyph(head, column - 1) == 218 && ReadGlyph(head, column) == 193 &&
          ReadGlyph(head, column + 1) == 191 && Foreground(head, column) == kHoistColour &&
          ReadGlyph(head - 1, column) == kCableGlyph) {
        const int32_t row = head + 1;
        return {row, column, ReadGlyph(row, column - 1) == '\\' ? 1 : 0};
      }
    }
  }
  return {};
}

// The hoist's own cells move with it and count as free.
bool OwnCell(int32_t row, int32_t column) {
  if (column == hoist.column && row < hoist.row - 1) return true;
  if (row == hoist.row - 1 && std::abs(column - hoist.column) <= 1) return true;
  if (row == hoist.row && std::abs(column - hoist.column) == 1) return true;
  return row == hoist.row && column == hoist.column && hoist.holding == 1;
}

bool Free(int32_t row, int32_t column) {
  return ReadGlyph(row, column) == kBlankGlyph || OwnCell(row, column);
}

// The lowest letter on the field or in the claw: the one due next.
Cell DueLetter() {
  Cell due;
  int32_t lowest = 'Z' + 1;
  for (int32_t row = kTravelRow; row <= kBottomRow; ++row) {
    for (int32_t column = kLeftmostColumn - 1; column <= kRightmostColumn + 1; ++column) {
      const int32_t glyph = ReadGlyph(row, column);
      if (IsLetter(glyph) && glyph < lowest) {
        lowest = glyph;
        due = {row, column};
      }
    }
  }
  return due;
}

int32_t CabColumn() {
  for (int32_t column = 1; column <= 37; ++column) {
    if (ReadGlyph(kBedRow, column) == kCabGlyph && Foreground(kBedRow, column) == kCabColour) {
      return column;
    }
  }
  return 0;
}

// The first cell that stops the claw on its way down column `column` from
// row `fromRow` to `toRow`, open (holding 0) or closed: the cells below the
// jaws and below the middle, as the down test reads them.
Cell ShaftBlocker(int32_t column, int32_t fromRow, int32_t toRow, int32_t holding) {
  for (int32_t row = fromRow + 1; row <= toRow; ++row) {
    const int32_t middle = row - 1 + holding;
    if (middle > kTravelRow && !Free(middle, column)) return {middle, column};
    if (!Free(row, column - 1)) return {row, column - 1};
    if (!Free(row, column + 1)) return {row, column + 1};
  }
  return {};
}

int32_t StartRowFor(int32_t column) {
  return column == hoist.column ? hoist.row : kTravelRow;
}

// The items to move on the way to `item`, last first: the item, the
// topmost one in its shaft, the topmost one in that one's shaft, and so on.
std::vector<Cell> DigChain(Cell item) {
  std::vector<Cell> chain{item};
  while (chain.size() < kMaxBlockerDepth) {
    const Cell& last = chain.back();
    const Cell blocker = ShaftBlocker(last.column, StartRowFor(last.column), last.row, 0);
    if (blocker.row == 0) break;
    chain.push_back(blocker);
  }
  return chain;
}

// With the due letter in the claw the cells already passed are free; with
// the claw open, it must come down the whole shaft again with the letter.
Cell DeliveryShaftBlocker(int32_t bedColumn) {
  const int32_t fromRow = hoist.carriesDue ? StartRowFor(bedColumn) : kTravelRow;
  return ShaftBlocker(bedColumn, fromRow, kBottomRow, 1);
}

// The bed cells of a truck that stands empty, or 0 when there is none.
int32_t ReadyBedColumn(int32_t cab) {
  if (cab < 3 || cab != memory.lastCabColumn) return 0;
  if (ReadGlyph(kBedRow, cab - 1) != kBedGlyph || ReadGlyph(kBedRow, cab - 2) != kBedGlyph) {
    return 0;
  }
  return cab - 2;
}

// Of the two bed cells, one whose shaft is clear, nearest the hoist first.
int32_t ClearBedColumn(int32_t firstBed) {
  const int32_t near = std::abs(firstBed - hoist.column) <= std::abs(firstBed + 1 - hoist.column)
                           ? firstBed
                           : firstBed + 1;
  const int32_t far = near == firstBed ? firstBed + 1 : firstBed;
  if (DeliveryShaftBlocker(near).row == 0) return near;
  if (DeliveryShaftBlocker(far).row == 0) return far;
  return 0;
}

// What the player works towards with the claw open: a blocker in the way to
// a waiting truck's bed when no bed cell can be reached, else the due letter.
std::vector<Cell> Plan(Cell due, int32_t cab) {
  const int32_t firstBed = ReadyBedColumn(cab);
  if (firstBed != 0 && ClearBedColumn(firstBed) == 0) {
    return DigChain(DeliveryShaftBlocker(firstBed));
  }
  if (due.row != 0 && !OwnCell(due.row, due.column)) return DigChain(due);
  return {};
}

Keys MoveTowardColumn(int32_t column) {
  Keys keys;
  if (hoist.row > kTravelRow) {
    keys.up = true;
  } else {
    keys.left = column < hoist.column;
    keys.right = column > hoist.column;
  }
  return keys;
}

bool AboveALetter(Cell spot) {
  for (int32_t row = spot.row + 1; row <= kBottomRow; ++row) {
    for (int32_t column = spot.column - 1; column <= spot.column + 1; ++column) {
      if (IsLetter(ReadGlyph(row, column)) && !OwnCell(row, column)) return true;
    }
  }
  return false;
}

bool NearPlan(int32_t column, const std::vector<Cell>& plan) {
  for (const Cell& cell : plan) {
    if (std::abs(column - cell.column) <= 2) return true;
  }
  return false;
}

// Where to leave a glyph: out of the shafts of the plan and of the truck's
// bed, preferably resting on the ground or on another glyph, not above a
// letter, and near the hoist. The closed claw gets there straight up or down
// its own column, else down from the travel row; going down, each row must
// be free below the jaws and the glyph.
Cell ParkingSpot(const std::vector<Cell>& plan, int32_t cab) {
  Cell best;
  int32_t bestCost = 0;
  for (int32_t column = kLeftmostColumn; column < kRightmostColumn; ++column) {
    int32_t cost = std::abs(column - hoist.column);
    if (NearPlan(column, plan)) cost += 1000;
    if (cab != 0 && column >= cab - 4 && column <= cab + 1) cost += 1000;
    const bool own = column == hoist.column;
    for (int32_t row = kParkRow; row <= kBottomRow; ++row) {
      const bool beside = Free(row, column - 1) && Free(row, column + 1);
      if (own && row <= hoist.row) {
        if (!beside) continue;
      } else if (!beside || !Free(row, column)) {
        break;
      }
      const Cell spot{row, column};
      const bool resting = row == kBottomRow || !Free(row + 1, column);
      int32_t spotCost = cost + (row - kParkRow) + (resting ? 0 : kFloatingCost);
      if (best.row != 0 && spotCost >= bestCost) continue;
      if (AboveALetter(spot)) spotCost += 100;
      if (best.row == 0 || spotCost < bestCost) {
        best = spot;
        bestCost = spotCost;
      }
    }
  }
  return best;
}

Keys Park(Cell due, int32_t cab) {
  const Cell spot = ParkingSpot(Plan(due, cab), cab);
  if (spot.row == 0 || spot.column != hoist.column) return MoveTowardColumn(spot.column);
  Keys keys;
  keys.space = hoist.row == spot.row;
  keys.down = hoist.row < spot.row;
  keys.up = hoist.row > spot.row;
  return keys;
}

Keys Deliver(Cell due, int32_t cab) {
  Keys keys;
  if (hoist.row == kBottomRow && ReadGlyph(kBedRow, hoist.column) == kBedGlyph) return keys;
  const int32_t firstBed = ReadyBedColumn(cab);
  if (firstBed == 0) {
    keys.up = hoist.row > kTravelRow;
    return keys;
  }
  const int32_t bed = ClearBedColumn(firstBed);
  if (bed == 0) return Park(due, cab);
  if (bed != hoist.column) return MoveTowardColumn(bed);
  keys.down = true;
  return keys;
}

// With the claw open: go for the due letter, or for what stands in its way
// or in the way to a waiting truck's bed.
Keys Fetch(Cell due, int32_t cab) {
  Keys keys;
  const std::vector<Cell> plan = Plan(due, cab);
  if (plan.empty()) {
    keys.up = hoist.row > kTravelRow;
    return keys;
  }
  const Cell goal = plan.back();
  if (goal.column != hoist.column) return MoveTowardColumn(goal.column);
  keys.space = goal.row == hoist.row;
  keys.down = goal.row > hoist.row;
  keys.up = goal.row < hoist.row;
  return keys;
}

Keys Decide() {
  hoist = FindHoist();
  const int32_t cab = CabColumn();
  Keys keys;
  if (hoist.row != 0) {
    const Cell due = DueLetter();
    hoist.carriesDue = hoist.holding != 0 && due.row == hoist.row && due.column == hoist.column;
    if (hoist.holding == 0) {
      keys = Fetch(due, cab);
    } else if (hoist.carriesDue) {
      keys = Deliver(due, cab);
    } else {
      keys = Park(due, cab);
    }
  }
  memory.lastCabColumn = cab;
  return keys;
}

void Hold(const Keys& keys) {
  HeadlessHoldKey(kScanUp, keys.up);
  HeadlessHoldKey(kScanDown, keys.down);
  HeadlessHoldKey(kScanLeft, keys.left);
  HeadlessHoldKey(kScanRight, keys.right);
  HeadlessHoldKey(kScanSpace, keys.space);
}

}  // namespace

void TestPlayerStep() {
  Keys keys = Decide();
  // A second press counts only after a tick with the bar up.
  if (keys.space && memory.spaceHeld) keys = {};
  memory.spaceHeld = keys.space;
  Hold(keys);
}

void AttachTestPlayer() {
  memory = {};
  HeadlessOnPause([](int32_t ms) {
    if (ms == kTickPauseMs) {
      TestPlayerStep();
    } else {
      memory.spaceHeld = false;
      Hold({});
    }
  });
}

void DetachTestPlayer() {
  HeadlessOnPause(nullptr);
  memory = {};
  Hold({});
}
