// The game-facing operations, over the shared core and the installed backend.
#include "platform/platform.h"

#include "platform/backend.h"
#include "platform/waiting_turns.h"

namespace {

Backend installed{};

bool OnGrid(int32_t row, int32_t column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

void Output(std::string_view text) {
  int beeps = 0;
  {
    std::lock_guard guard(Core().lock);
    OutputText(Core().screen, text);
    beeps = Core().screen.beeps;
    Core().screen.beeps = 0;
  }
  if (beeps > 0) NoteWorldRead();
  for (; beeps > 0 && installed.beep; --beeps) installed.beep();
}

}  // namespace

PlatformCore& Core() {
  static PlatformCore core;
  return core;
}

void UseBackend(const Backend& backend) {
  installed = backend;
}

void OpenCellScreen() {
  {
    std::lock_guard guard(Core().lock);
    ResetCellScreen(Core().screen);
  }
  if (installed.open) installed.open();
}

void SetColour(int32_t foreground) {
  std::lock_guard guard(Core().lock);
  SetScreenForeground(Core().screen, foreground);
}

void SetColour(int32_t foreground, int32_t background) {
  std::lock_guard guard(Core().lock);
  SetScreenColours(Core().screen, foreground, background);
}

void MoveCursor(int32_t row, int32_t column) {
  std::lock_guard guard(Core().lock);
  MoveScreenCursor(Core().screen, row, column);
}

void PutText(std::string_view text, bool endLine) {
  Output(text);
  if (endLine) Output("\n");
}

void PutNewLine() {
  Output("\n");
}

int32_t ReadGlyph(int32_t row, int32_t column) {
  if (!OnGrid(row, column)) return 0;
  std::lock_guard guard(Core().lock);
  return Core().screen.cells[row - 1][column - 1].glyph;
}

int32_t ReadColour(int32_t row, int32_t column) {
  if (!OnGrid(row, column)) return 0;
  std::lock_guard guard(Core().lock);
  const Cell& cell = Core().screen.cells[row - 1][column - 1];
  return cell.foreground + 256 * cell.background;
}

int32_t IsKeyDown(int32_t scanCode) {
  NoteWorldRead();
  std::lock_guard guard(Core().lock);
  return KeyHeld(Core().keys, scanCode) ? -1 : 0;
}

std::string TakeKey() {
  std::lock_guard guard(Core().lock);
  std::string key = PopKey(Core().queue);
  NoteKeyAsked(!key.empty());
  return key;
}

// A pause ending a turn that only waited for a key may last until a key.
void PauseMs(int32_t ms) {
  bool onlyWaits = false;
  {
    std::lock_guard guard(Core().lock);
    onlyWaits = EndTurn(Core().screen);
  }
  if (installed.pause) installed.pause(ms);
  if (onlyWaits && installed.waitForKey) installed.waitForKey();
}

double ClockSeconds() {
  NoteWorldRead();
  return installed.clockSeconds ? installed.clockSeconds() : 0.0;
}
