// Drawing the hoist: the whole figure every tick, then blanking exactly the
// cells the last move left. The cell between open jaws is never written, so
// whatever lies there stays.
#include "game/hoist_drawing.h"

#include <string>

#include "game/game_state.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kCableTop = 4;
constexpr int32_t kCableGlyph = 179;
constexpr int32_t kCableColour = 8;
constexpr int32_t kHoistColour = 7;

void PutGlyphAt(int32_t row, int32_t column, int32_t glyph) {
  MoveCursor(row, column);
  PutText(std::string(1, static_cast<char>(glyph)));
}

void Blank(int32_t row, int32_t column) {
  PutGlyphAt(row, column, kBlank);
}

void DrawClaw(int32_t column, int32_t row, int32_t holding, int32_t heldGlyph) {
  SetColour(kHoistColour);
  if (holding == 0) {
    PutGlyphAt(row, column - 1, '/');
    PutGlyphAt(row, column + 1, '\\');
    return;
  }
  PutGlyphAt(row, column - 1, '\\');
  SetColour(heldGlyph == kStarGlyph ? kStarColour : LetterColour(heldGlyph));
  PutText(std::string(1, static_cast<char>(heldGlyph)));
  SetColour(kHoistColour);
  PutText("/");
}

void BlankAfterSidewaysMove(int32_t column, int32_t row, int32_t prevColumn, int32_t holding) {
  for (int32_t k = kCableTop; k <= row - 2; ++k) Blank(k, prevColumn);
  const int32_t left = column > prevColumn ? column - 2 : column + 2;
  Blank(row - 1, left);
  Blank(row, left);
  // The old jaw now stands between the open jaws.
  if (holding == 0) Blank(row, column);
}

// With the claw open the old head's middle glyph now sits between the jaws;
// with it closed, the held glyph's old place.
void BlankAfterRaise(int32_t column, int32_t prevRow, int32_t holding) {
  Blank(prevRow, column - 1);
  Blank(prevRow, column + 1);
  Blank(prevRow - 1 + holding, column);
}

// The old head's middle cell has just become cable.
void BlankAfterLowering(int32_t column, int32_t row) {
  Blank(row - 2, column - 1);
  Blank(row - 2, column + 1);
}

}  // namespace

void DrawHoist(int32_t column, int32_t row, int32_t prevColumn, int32_t prevRow, int32_t holding,
               int32_t heldGlyph) {
  SetColour(kCableColour);
  for (int32_t k = kCableTop; k <= row - 2; ++k) PutGlyphAt(k, column, kCableGlyph);
  SetColour(kHoistColour);
  MoveCursor(row - 1, column - 1);
  PutText("\xda\xc1\xbf");
  DrawClaw(column, row, holding, heldGlyph);
  if (column != prevColumn) BlankAfterSidewaysMove(column, row, prevColumn, holding);
  if (row < prevRow) BlankAfterRaise(column, prevRow, holding);
  if (row > prevRow) BlankAfterLowering(column, row);
}
