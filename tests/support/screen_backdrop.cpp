/*
 * Fills the headless screen, 30 rows of 40 columns, with known contents, and cuts screen texts
 * into a form that tests can compare.
 */
#include "tests/support/screen_backdrop.h"

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

void HeadlessScreenTest::SetUp() {
  ResetProgramState();
  UseHeadlessBackend();
}

void DrawDottedBackdrop(int32_t background) {
  SetColour(7, background);
  MoveCursor(1, 1);
  // 1200 is 30 rows times 40 columns, written in one go from the top left.
  PutText(std::string(1200, '.'));
  SetColour(15);
}

void DrawLetteredBackdrop(int32_t background) {
  SetColour(15, background);
  for (int32_t row = 1; row <= 30; ++row) {
    for (int32_t column = 1; column <= 40; ++column) {
      // Neighbouring cells differ in both letter and colour: row 1, column 1 gets colour 4 and
      // "C", and column 2 gets colour 5 and "D".
      SetColour((row * 3 + column) % 16);
      MoveCursor(row, column);
      PutText(std::string(1, static_cast<char>('A' + (row + column) % 26)));
    }
  }
  SetColour(15);
}

std::string LineOf(const std::string& screen, int32_t row) {
  size_t start = 0;
  // Row 3 skips two line ends. The row must exist, as a search that finds no line end starts again
  // at 0.
  for (int32_t skipped = 1; skipped < row; ++skipped) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

std::string Unbarred(std::string_view golden) {
  if (!golden.empty() && golden[0] == '\n') golden.remove_prefix(1);
  std::string text;
  for (size_t at = 0; at < golden.size(); ++at) {
    // Only a bar right before a line end is dropped; one elsewhere, even as the very last
    // character, stays in the text.
    const bool bar = golden[at] == '|' && at + 1 < golden.size() && golden[at + 1] == '\n';
    if (!bar) text += golden[at];
  }
  return text;
}
