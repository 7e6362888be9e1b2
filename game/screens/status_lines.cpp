// Score and best score on row 2; clock, time-bonus note and stage on row 29.
#include "game/screens/status_lines.h"

#include "game/game_state.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view kScorePad = "0000000";
constexpr size_t kScoreWidth = 8;
constexpr std::string_view kClockPad = "00";
constexpr size_t kClockWidth = 3;
constexpr std::string_view kStagePad = "0";
constexpr size_t kStageWidth = 2;
constexpr int32_t kBlinkBelow = 10;
constexpr std::string_view kNoNote = "        ";  // as wide as a note for a 10 s bonus

// While 1 to 9 seconds are left the digits swap between the background colour
// and 15 at each redraw; once the stage is cleared they stay steady.
int32_t NextTimeColour() {
  const bool blinking =
      GameState.StageCleared == 0 && GameState.TimeLeft > 0 && GameState.TimeLeft < kBlinkBelow;
  if (!blinking) return kStatusColour;
  return GameState.BackgroundColour + kStatusColour - GameState.TimeColour;
}

void DrawScoreLine() {
  MoveCursor(2, 2);
  PutText("Score  " + FixedWidthNumber(GameState.Score, kScorePad, kScoreWidth));
  MoveCursor(2, 21);
  PutText(" Hi-Score  " + FixedWidthNumber(GameState.HiScore, kScorePad, kScoreWidth));
}

void DrawClockLine(int32_t showBonus) {
  MoveCursor(29, 2);
  PutText("Time ");
  GameState.TimeColour = NextTimeColour();
  SetColour(GameState.TimeColour);
  PutText(FixedWidthNumber(GameState.TimeLeft, kClockPad, kClockWidth));
  SetColour(kStatusColour);
  if (showBonus != 0) {
    PutText(" +" + std::to_string(GameState.TimeBonus) + " sec");
  } else {
    PutText(kNoNote);
  }
  MoveCursor(29, 32);
  PutText("Stage " + FixedWidthNumber(GameState.Stage, kStagePad, kStageWidth));
}

}  // namespace

std::string FixedWidthNumber(int32_t value, std::string_view pad, size_t width) {
  const std::string text = std::string(pad) + std::to_string(value);
  return text.size() <= width ? text : text.substr(text.size() - width);
}

void DrawStatusLines(int32_t showBonus) {
  SetColour(kStatusColour);
  DrawScoreLine();
  DrawClockLine(showBonus);
}
