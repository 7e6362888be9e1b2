// A stage's parameters, its scene and the scatter of its letters and stars.
// The scatter decides by reading the cells back: the screen is the only
// record of where anything lies.
#include "game/stage_setup.h"

#include <initializer_list>
#include <string>

#include "game/game_state.h"
#include "game/screens/screen_drawing.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kLastStage = 99;
constexpr int32_t kMaxLetters = 26;
constexpr int32_t kMaxTimeLeft = 300;
constexpr int32_t kMaxTimeBonus = 10;
constexpr int32_t kFirstLetter = 65;

constexpr int32_t kSceneForeground = 15;
constexpr int32_t kRailColour = 7;
constexpr int32_t kGroundColour = 8;
constexpr int32_t kGroundBackground = 1;

// The play field, where items may stand.
constexpr int32_t kFieldLeft = 5;
constexpr int32_t kFieldColumns = 30;
constexpr int32_t kFieldTop = 7;
constexpr int32_t kFieldRows = 18;

// After this many failed attempts in a row, look whether any cell is still
// admissible; a crowded late stage can run out of them.
constexpr int32_t kFailuresBeforeSearch = 100;

// Background colour by stage number mod 5.
constexpr int32_t kStageBackgrounds[5] = {2, 9, 6, 1, 5};

std::string Glyphs(std::initializer_list<int32_t> codes) {
  std::string text;
  for (int32_t code : codes) text += static_cast<char>(code);
  return text;
}

void DrawRail() {
  SetColour(kRailColour);
  MoveCursor(3, 5);
  PutText(Glyphs({218}) + Repeated(194, 29) + Glyphs({191}));
}

// The block at the right edge behind which the trucks vanish. Row 22 keeps
// the rail colour and the stage background.
void DrawScenery() {
  MoveCursor(22, 37);
  PutText(Glyphs({222, 219, 219, 219}));
  SetColour(7, 8);
  MoveCursor(23, 38);
  PutText(Repeated(220, 3));
  SetColour(8, 7);
  MoveCursor(24, 38);
  PutText(Glyphs({32, 206, 32}));
  SetColour(7, 15);
  MoveCursor(25, 38);
  PutText(Repeated(219, 3));
  SetColour(7, 15);
  MoveCursor(26, 38);
  PutText(Repeated(219, 3));
}

void DrawGround() {
  SetColour(kGroundColour, kGroundBackground);
  MoveCursor(27, 1);
  PutText(Repeated(178, kScreenColumns));
}

// An item may stand only where it and both its row neighbours are blank.
bool Admissible(int32_t row, int32_t column) {
  return ReadGlyph(row, column - 1) == kBlank && ReadGlyph(row, column + 1) == kBlank &&
         ReadGlyph(row, column) == kBlank;
}

bool AnyCellAdmissible() {
  for (int32_t row = kFieldTop; row < kFieldTop + kFieldRows; ++row) {
    for (int32_t column = kFieldLeft; column < kFieldLeft + kFieldColumns; ++column) {
      if (Admissible(row, column)) return true;
    }
  }
  return false;
}

void DrawItem(int32_t item, int32_t row, int32_t column) {
  MoveCursor(row, column);
  if (item <= GameState.LetterCount) {
    SetColour(LetterColour(kFirstLetter - 1 + item));
    PutText(Glyphs({kFirstLetter - 1 + item}));
  } else {
    SetColour(kStarColour);
    PutText("*");
  }
}

// Draws random cells until one is admissible and puts the item there.
// Returns false when no admissible cell is left at all.
bool PlaceItem(int32_t item) {
  int32_t failures = 0;
  for (;;) {
    const auto column = static_cast<int32_t>(RandomUnit() * kFieldColumns) + kFieldLeft;
    const auto row = static_cast<int32_t>(RandomUnit() * kFieldRows) + kFieldTop;
    if (Admissible(row, column)) {
      DrawItem(item, row, column);
      return true;
    }
    if (++failures % kFailuresBeforeSearch == 0 && !AnyCellAdmissible()) return false;
  }
}

}  // namespace

void SetStageParameters() {
  GameState.Stage += 1;
  if (GameState.Stage > kLastStage) GameState.Stage = kLastStage;
  GameState.LetterCount = 3 * GameState.Stage;
  if (GameState.LetterCount > kMaxLetters) GameState.LetterCount = kMaxLetters;
  GameState.TimeLeft = 30 * GameState.Stage + 40;
  if (GameState.TimeLeft > kMaxTimeLeft) GameState.TimeLeft = kMaxTimeLeft;
  GameState.TimeBonus = GameState.Stage + 4;
  if (GameState.TimeBonus > kMaxTimeBonus) GameState.TimeBonus = kMaxTimeBonus;
  GameState.NextLetter = kFirstLetter;
}

void DrawStageScene(int32_t stage) {
  GameState.BackgroundColour = kStageBackgrounds[stage % 5];
  SetColour(kSceneForeground, GameState.BackgroundColour);
  GameState.TimeColour = GameState.BackgroundColour;
  ClearScreen();
  DrawRail();
  DrawScenery();
  DrawGround();
  SetColour(kSceneForeground, GameState.BackgroundColour);
}

// Letters first, then stars. Once the field has no admissible cell left
// (possible only in the most crowded stages) the remaining stars are dropped
// instead of searching for ever.
void PlaceItems() {
  const int32_t items = 2 * GameState.Stage + GameState.LetterCount - 2;
  for (int32_t item = 1; item <= items; ++item) {
    if (!PlaceItem(item)) return;
  }
}
