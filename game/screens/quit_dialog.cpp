// The quit dialog over the play field: Y quits, N or Escape plays on. The
// cells it covers are put back afterwards, glyph and foreground.
#include "game/screens/quit_dialog.h"

#include <cctype>
#include <string>

#include "game/game_state.h"
#include "game/screens/key_choice.h"
#include "game/screens/menu_colours.h"
#include "game/screens/status_lines.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kTop = 14;
constexpr int32_t kLeft = 14;
constexpr int32_t kRows = 3;
constexpr int32_t kColumns = 13;
constexpr int32_t kPollMs = 90;

// Glyph code and low byte of the colour of each covered cell, row by row.
struct CoveredCells {
  uint8_t glyph[kRows][kColumns];
  uint8_t colour[kRows][kColumns];
};

CoveredCells SaveCells() {
  CoveredCells cells{};
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      cells.glyph[row][column] = static_cast<uint8_t>(ReadGlyph(kTop + row, kLeft + column));
      cells.colour[row][column] = static_cast<uint8_t>(ReadColour(kTop + row, kLeft + column));
    }
  }
  return cells;
}

// Each cell takes the current background, which during play is the stage's.
void RestoreCells(const CoveredCells& cells) {
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      SetColour(cells.colour[row][column] & 15);
      MoveCursor(kTop + row, kLeft + column);
      PutText(std::string(1, static_cast<char>(cells.glyph[row][column])));
    }
  }
}

void DrawFrame() {
  const std::string rule(kColumns - 2, '\xc4');
  SetColour(kMenuForeground);
  MoveCursor(kTop, kLeft);
  PutText("\xda" + rule + "\xbf");
  MoveCursor(kTop + 1, kLeft);
  PutText("\xb3QUIT? [Y/N]\xb3");
  MoveCursor(kTop + 2, kLeft);
  PutText("\xc0" + rule + "\xd9");
}

std::string UpperCase(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

// Nothing else moves while the dialog waits, but the status lines are redrawn
// at each poll, so the clock goes on blinking in the last seconds.
void AskQuit() {
  const CoveredCells cells = SaveCells();
  DrawFrame();
  std::string key;
  do {
    key = UpperCase(TakeKey());
    GameState.QuitConfirmed = key == "Y" ? kTrue : kFalse;
    DrawStatusLines(0);
    PauseMs(kPollMs);
  } while (KeyChoice(key, "\x1bYN") == 0);
  RestoreCells(cells);
}
