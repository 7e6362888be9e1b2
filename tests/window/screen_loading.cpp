/*
 * Copies a decoded picture of the window into the shared cell screen, then searches that screen
 * for signs of progress. LoadDecodedScreen goes first: both searches read through ReadGlyph and
 * ReadColour, so they answer for the screen loaded last. Decoded and stored cells count rows and
 * columns from 0, the reading calls from 1.
 */
#include "tests/window/screen_loading.h"

#include <array>
#include <mutex>
#include <string>

#include "platform/backend.h"
#include "platform/palette.h"
#include "platform/platform.h"

namespace {

constexpr int kBlank = ' ';
constexpr int kFullBlock = 219;
constexpr int kUnreadGlyph = '?';
constexpr int kWhite = 15;
constexpr int kTallyRow = 12;
constexpr int kHoistColour = 7;

// The colour of most cells of one colour: the screen's background.
int CommonPlainColour(const DecodedScreen& screen) {
  std::array<int, kPaletteColours> counts{};
  for (const auto& row : screen) {
    for (const DecodedCell& cell : row) {
      if (cell.glyph == kBlank && cell.foreground == kUndecoded) ++counts[cell.background];
    }
  }
  int common = 0;
  for (int colour = 1; colour < kPaletteColours; ++colour) {
    // A tie keeps the lower colour number, and a screen with no plain cell gives 0.
    if (counts[colour] > counts[common]) common = colour;
  }
  return common;
}

Cell CellOf(const DecodedCell& decoded, int background) {
  const auto colour = [](int value) { return static_cast<uint8_t>(value); };
  if (decoded.glyph == kUndecoded) return {kUnreadGlyph, kWhite, colour(background)};
  if (decoded.foreground != kUndecoded) {
    return {colour(decoded.glyph), colour(decoded.foreground), colour(decoded.background)};
  }
  if (decoded.background == background) return {kBlank, kWhite, colour(background)};
  // With background 9, a plain cell of colour 4 becomes glyph 219 in 4 on 9.
  return {kFullBlock, colour(decoded.background), colour(background)};
}

std::string RowText(int row, int fromColumn, int columns) {
  std::string text;
  for (int column = fromColumn; column < fromColumn + columns; ++column) {
    text += static_cast<char>(ReadGlyph(row, column));
  }
  return text;
}

}  // namespace

void LoadDecodedScreen(const DecodedScreen& screen) {
  const int background = CommonPlainColour(screen);
  // Held across the whole copy, so that nobody else taking the lock meets half a screen.
  std::lock_guard guard(Core().lock);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      Core().screen.cells[row][column] = CellOf(screen[row][column], background);
    }
  }
}

bool StageClearShown() {
  return RowText(kTallyRow, 1, kColumns).find(" Stage Clear ") != std::string::npos;
}

int RowOfClawHoldingALetter() {
  for (int row = 5; row <= kRows; ++row) {
    // Stops one short of both edges, as column - 1 and column + 1 are read too.
    for (int column = 2; column < kColumns; ++column) {
      const int letter = ReadGlyph(row, column);
      // The bytes are glyphs 218, 193 and 191, centred over the letter.
      if (RowText(row - 1, column - 1, 3) == "\xda\xc1\xbf" &&
          ReadColour(row - 1, column) % 256 == kHoistColour && ReadGlyph(row, column - 1) == '\\' &&
          ReadGlyph(row, column + 1) == '/' && letter >= 'A' && letter <= 'Z') {
        return row;
      }
    }
  }
  return 0;
}
