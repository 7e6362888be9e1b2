/*
 * Holds the program-wide state, which ResetProgramState must put back variable by variable.
 */
#include "game/game_state.h"

GameRecord GameState;
int32_t ShowInstructions = kTrue;

HoistRecord HoistState;
TruckRecord TruckState;
int32_t BonusShown;
int32_t BonusTicks;
int32_t LastSecond;
int32_t ThisSecond;
std::string TickKey;

void ResetProgramState() {
  GameState = {};
  ShowInstructions = kTrue;
  HoistState = {};
  TruckState = {};
  BonusShown = 0;
  BonusTicks = 0;
  LastSecond = 0;
  ThisSecond = 0;
  TickKey.clear();
}

// Codes 65 to 69 give 13, 12, 11, 10 and 14, then the cycle repeats.
int32_t LetterColour(int32_t glyph) {
  return 14 - (glyph - 64) % 5;
}
