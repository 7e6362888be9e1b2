// The game-facing operations, over the shared core and the installed backend.
#include "platform/platform.h"

#include "platform/backend.h"
#include "platform/recording/seam_answers.h"
#include "platform/waiting_turns.h"

namespace {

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
  for (; beeps > 0 && InstalledBackend().beep; --beeps) InstalledBackend().beep();
}

}  // namespace

void OpenCellScreen() {
  {
    std::lock_guard guard(Core().lock);
    ResetCellScreen(Core().screen);
  }
  if (InstalledBackend().open) InstalledBackend().open();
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

// The answers below pass through a recording or come from a playback
// (platform/recording/): the one place every backend's answers go by.
int32_t IsKeyDown(int32_t scanCode) {
  NoteWorldRead();
  bool held = false;
  if (!PlayKeyDown(held)) {
    {
      std::lock_guard guard(Core().lock);
      held = KeyHeld(Core().keys, scanCode) || KeyHeld(Core().padKeys, scanCode);
    }
    NoteKeyDown(held);
  }
  return held ? -1 : 0;
}

// Only a key asked of the keyboard itself may end a sleep: a playback's
// turns never wait.
std::string TakeKey() {
  std::string key;
  if (!PlayTakeKey(key)) {
    {
      std::lock_guard guard(Core().lock);
      key = PopKey(Core().queue);
    }
    NoteTakeKey(key);
    NoteKeyAsked(!key.empty());
  }
  return key;
}

// A pause ending a turn that only waited for a key may last until a key.
void PauseMs(int32_t ms) {
  bool onlyWaits = false;
  {
    std::lock_guard guard(Core().lock);
    onlyWaits = EndTurn(Core().screen);
  }
  PassPause(ms, InstalledBackend().pause);
  if (onlyWaits && InstalledBackend().waitForKey) InstalledBackend().waitForKey();
}

double ClockSeconds() {
  NoteWorldRead();
  double seconds = 0.0;
  if (PlayClock(seconds)) return seconds;
  return NoteClock(BackendClockSeconds());
}
