/*
 * Runs a game as nested loops: stages until time runs out or the player quits, and ticks until the
 * stage is cleared, timed out or quit. A tick takes one key, moves and draws the hoist and truck,
 * then counts the clock down and pauses. The loops are steered by flags in GameState, tested only
 * after a whole tick.
 */
#include "game/flow.h"

#include <cmath>

#include "game/daily_challenge.h"
#include "game/game_state.h"
#include "game/hoist.h"
#include "game/hoist_drawing.h"
#include "game/screens/quit_dialog.h"
#include "game/screens/stage_clear_tally.h"
#include "game/screens/status_lines.h"
#include "game/screens/time_over_banner.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/recording/recording_session.h"

namespace {

constexpr int32_t kTickPauseMs = 90;

// The clock loses one second whenever its whole-second part has changed
// since the previous tick, and never more than one per tick.
void CountDownClock() {
  LastSecond = ThisSecond;
  ThisSecond = static_cast<int32_t>(std::floor(ClockSeconds()));
  if (LastSecond == ThisSecond) return;
  // From 1, the next second leaves 0 and play goes on; the one after falls below 0, is put back to
  // 0 and ends the stage.
  if (--GameState.TimeLeft < 0) {
    GameState.TimeLeft = 0;
    GameState.TimeOver = kTrue;
  }
}

void CountDownBonusNote() {
  // A count of 6 reaches 0 on the sixth call, and the note goes on the seventh.
  if (BonusTicks > 0) {
    --BonusTicks;
  } else {
    BonusShown = kFalse;
  }
}

void StepHoist() {
  ChooseHoistAction();
  ApplyHoistAction();
  DrawHoist(HoistState.HoistColumn, HoistState.HoistRow, HoistState.PrevHoistColumn,
            HoistState.PrevHoistRow, HoistState.Holding, HoistState.HeldGlyph);
}

void StepTruck() {
  AdvanceTruck();
  DrawTruck(TruckState.TruckColumn, TruckState.TruckCargo, TruckState.TruckParity);
}

bool StageGoesOn() {
  return GameState.StageCleared == 0 && GameState.QuitConfirmed == 0 && GameState.TimeOver == 0;
}

}  // namespace

void EmptyKeyQueue() {
  while (!TakeKey().empty()) {
  }
}

void RunTick() {
  TickKey = TakeKey();
  GameState.QuitConfirmed = TickKey == kKeyEscape ? kTrue : kFalse;
  StepHoist();
  StepTruck();
  if (GameState.QuitConfirmed != 0) AskQuit();
  CountDownBonusNote();
  CountDownClock();
  DrawStatusLines(BonusShown);
  // Keys typed during the tick's work are dropped, so a held key cannot pile up moves for later
  // ticks.
  EmptyKeyQueue();
  PauseMs(kTickPauseMs);
}

void SetUpStage() {
  // QuitConfirmed needs no reset here, as RunTick assigns it on every tick.
  GameState.TimeOver = kFalse;
  GameState.StageCleared = kFalse;
  SetStageParameters();
  SeedDailyStage(GameState.Stage);
  ResetHoist();
  ResetTruck();
  DrawStageScene(GameState.Stage);
  PlaceItems();
}

void PlayStage() {
  SetUpStage();
  do {
    RunTick();
  } while (StageGoesOn());
}

void PlayGame() {
  GameState.Score = 0;
  GameState.Stage = 0;
  do {
    PlayStage();
    if (GameState.StageCleared == kTrue) TallyStageClear();
    if (GameState.TimeOver == kTrue) ShowTimeOver();
    CutRecordingStream();  // a game watched live shows a stage's end at once
  } while (GameState.TimeOver == 0 && GameState.QuitConfirmed == 0);
}
