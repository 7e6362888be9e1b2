#include "tests/support/stage_fixture.h"

#include <string>

#include "game/game_state.h"
#include "game/stage_setup.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

void FreshProgram::SetUp() {
  ResetProgramState();
  UseHeadlessBackend();
}

void SetUpStage(int32_t stage, double seed) {
  SeedRandom(seed);
  GameState.Stage = stage - 1;
  GameState.TimeOver = 0;
  GameState.StageCleared = 0;
  SetStageParameters();
  DrawStageScene(GameState.Stage);
  PlaceItems();
}

void PutGlyph(int32_t row, int32_t column, int32_t glyph, int32_t foreground) {
  SetColour(foreground);
  MoveCursor(row, column);
  PutText(std::string(1, static_cast<char>(glyph)));
}
