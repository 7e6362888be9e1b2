// After a cleared stage the seconds left on the clock become points, one digit
// unit at a time: hundreds first, then tens, then units.
#include "game/screens/stage_clear_tally.h"

#include "game/game_state.h"
#include "game/screens/status_lines.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPointsPerSecond = 10;
constexpr std::string_view kValuePad = "   ";
constexpr size_t kValueWidth = 4;
constexpr int32_t kPanelPauseMs = 500;
constexpr int32_t kStepPauseMs = 100;
constexpr int32_t kFinalPauseMs = 1000;

void DrawTimeValueRow() {
  MoveCursor(17, 13);
  PutText(" Time x 10 = " +
          FixedWidthNumber(GameState.TimeLeft * kPointsPerSecond, kValuePad, kValueWidth) + " ");
}

void DrawPanel() {
  MoveCursor(11, 15);
  PutText(std::string(13, ' '));
  MoveCursor(12, 15);
  PutText(" Stage Clear ");
  MoveCursor(13, 15);
  PutText(std::string(13, ' '));
  MoveCursor(16, 13);
  PutText(std::string(17, ' '));
  DrawTimeValueRow();
  MoveCursor(18, 13);
  PutText(std::string(17, ' '));
}

// One phase: as many steps as the clock's digit in this place, each taking
// `seconds` off the clock and giving their points.
void CountDown(int32_t seconds) {
  const int32_t steps = GameState.TimeLeft / seconds % 10;
  for (int32_t step = 0; step < steps; ++step) {
    GameState.TimeLeft -= seconds;
    GameState.Score += seconds * kPointsPerSecond;
    if (GameState.Score > GameState.HiScore) GameState.HiScore = GameState.Score;
    DrawTimeValueRow();
    DrawStatusLines(0);
    PauseMs(kStepPauseMs);
  }
}

}  // namespace

void TallyStageClear() {
  DrawPanel();
  PauseMs(kPanelPauseMs);
  CountDown(100);
  CountDown(10);
  CountDown(1);
  SetColour(kStatusColour);
  PauseMs(kFinalPauseMs);
}
