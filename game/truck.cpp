// The truck: drives in from the left, waits for the letter that is due,
// stands a few ticks loaded, then drives out behind the scenery block.
#include "game/truck.h"

#include <algorithm>
#include <string>

#include "game/game_state.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kStartColumn = -3;
constexpr int32_t kStopChoices = 30;
constexpr int32_t kLowestStop = 3;
constexpr int32_t kStandingTicks = 4;  // counted past this, the truck leaves
constexpr int32_t kGoneColumn = 40;    // a truck beyond this has left
constexpr int32_t kPointsPerLetter = 10;

constexpr int32_t kBodyRow = 25;
constexpr int32_t kWheelRow = 26;
constexpr int32_t kCabGlyph = 219;
constexpr int32_t kCabColour = 11;
constexpr int32_t kBodyColour = 15;
constexpr int32_t kWheelColour = 0;
constexpr int32_t kLastDrawnColumn = 37;  // the scenery block stands to the right

void SetUpNewTruck() {
  TruckState.TruckColumn = kStartColumn;
  TruckState.TruckTicks = 0;
  TruckState.TruckCargo = kBlank;
  TruckState.TruckStop = static_cast<int32_t>(RandomUnit() * kStopChoices) + kLowestStop;
  TruckState.TruckPhase = DrivingIn;
}

void DriveIn() {
  TruckState.TruckColumn += 1;
  if (TruckState.TruckColumn > TruckState.TruckStop) TruckState.TruckPhase = Waiting;
}

void Stand() {
  TruckState.TruckTicks += 1;
  if (TruckState.TruckTicks > kStandingTicks) TruckState.TruckPhase = DrivingOut;
}

// The letter counts only now that its truck has left the screen.
void DriveOut() {
  TruckState.TruckColumn += 1;
  if (TruckState.TruckColumn <= kGoneColumn) return;
  TruckState.TruckPhase = Dispatch;
  GameState.Score += kPointsPerLetter;
  if (GameState.Score > GameState.HiScore) GameState.HiScore = GameState.Score;
  GameState.NextLetter += 1;
  GameState.StageCleared = GameState.NextLetter > GameState.LetterCount + 64 ? kTrue : kFalse;
}

int32_t BodyCellColour(char cell) {
  const auto glyph = static_cast<unsigned char>(cell);
  if (glyph == kCabGlyph) return kCabColour;
  if (glyph >= 'A' && glyph <= 'Z') return LetterColour(glyph);
  return kBodyColour;
}

// What of a four-cell row of the truck at `column` lies on the screen and
// left of the scenery block.
std::string VisiblePart(std::string row, int32_t column) {
  if (column < 1) row.erase(0, std::min<size_t>(row.size(), static_cast<size_t>(1 - column)));
  if (column > kLastDrawnColumn - 3) {
    row.resize(static_cast<size_t>(std::max(0, kLastDrawnColumn + 1 - column)));
  }
  return row;
}

}  // namespace

void ResetTruck() {
  TruckState.TruckPhase = Dispatch;
}

// The parity picks the bed cell the hoist lowered the letter onto.
void LoadTruck(int32_t glyph, int32_t hoistColumn) {
  TruckState.TruckCargo = glyph;
  TruckState.TruckParity = (TruckState.TruckColumn + hoistColumn) & 1;
  TruckState.TruckPhase = Loaded;
}

void AdvanceTruck() {
  switch (TruckState.TruckPhase) {
    case Dispatch:
      SetUpNewTruck();
      break;
    case DrivingIn:
      DriveIn();
      break;
    case Waiting:
      break;
    case Loaded:
      Stand();
      break;
    case DrivingOut:
      DriveOut();
      break;
  }
}

// The leading blank of each row wipes the cells the truck has just left.
void DrawTruck(int32_t column, int32_t cargo, int32_t parity) {
  const char cargoCell = cargo > kBlank ? static_cast<char>(cargo) : '_';
  std::string body =
      parity == 0 ? std::string(" _") + cargoCell : std::string(" ") + cargoCell + "_";
  body += static_cast<char>(kCabGlyph);
  const int32_t start = column < 1 ? 1 : column;
  MoveCursor(kBodyRow, start);
  for (char cell : VisiblePart(body, column)) {
    SetColour(BodyCellColour(cell));
    PutText(std::string(1, cell));
  }
  SetColour(kWheelColour);
  MoveCursor(kWheelRow, start);
  PutText(VisiblePart(" O O", column));
}
