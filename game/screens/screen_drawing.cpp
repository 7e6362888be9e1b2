/*
 * Builds runs of one glyph, and clears by printing 40 * 30 = 1200 blanks.
 */
#include "game/screens/screen_drawing.h"

#include "platform/platform.h"

std::string Repeated(int32_t glyph, int32_t count) {
  return std::string(static_cast<size_t>(count), static_cast<char>(glyph));
}

void ClearScreen() {
  MoveCursor(1, 1);
  PutText(Repeated(' ', kScreenColumns * kScreenRows));
}
