/*
 * Brings the program to a known start, sets up a chosen stage without playing up to it, and puts
 * single glyphs on the screen.
 */
#include "tests/support/stage_fixture.h"

#include <string>

#include "game/game_state.h"
#include "game/hoist.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

void FreshProgram::SetUp() {
  ResetProgramState();
  UseHeadlessBackend();
}

void PrepareStage(int32_t stage, double seed) {
  // Seeded before any set-up step, so the same stage and seed draw the same random numbers.
  SeedRandom(seed);
  // Set-up starts from the stage before the one wanted, so asking for stage 5 stores 4 here.
  GameState.Stage = stage - 1;
  GameState.TimeOver = 0;
  GameState.StageCleared = 0;
  SetStageParameters();
  ResetHoist();
  ResetTruck();
  DrawStageScene(GameState.Stage);
  PlaceItems();
}

void PutGlyph(int32_t row, int32_t column, int32_t glyph, int32_t foreground) {
  SetColour(foreground);
  MoveCursor(row, column);
  PutText(std::string(1, static_cast<char>(glyph)));
}
