// One tick of ordinary play, at stage 1 and on the full field of stage 99:
// the hoist runs to and fro under the rail, the truck drives in and waits, a
// key is typed every tick, and the clock and status lines are redrawn. Its
// work should be a tiny share of the 90 ms pause that follows it.
#include <benchmark/benchmark.h>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/hoist.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPlentyOfTime = 300;

// Holds right until the hoist stops moving, then left, and so on; types a key
// that means nothing to the stage, so the queue is filled and emptied.
void DriveToAndFro(int32_t) {
  const bool wasRight = IsKeyDown(kScanRight) != 0;
  const bool right = HoistState.HoistColumn == HoistState.PrevHoistColumn ? !wasRight : wasRight;
  HeadlessHoldKey(kScanRight, right);
  HeadlessHoldKey(kScanLeft, !right);
  HeadlessType("x");
}

void SetUpStage(int32_t stage) {
  ResetProgramState();
  UseHeadlessBackend();
  SeedRandom(stage);
  GameState.Stage = stage - 1;
  SetStageParameters();
  ResetHoist();
  ResetTruck();
  DrawStageScene(GameState.Stage);
  PlaceItems();
  HeadlessOnPause(DriveToAndFro);
  HeadlessHoldKey(kScanRight, true);
}

void BM_PlayTick(benchmark::State& state) {
  SetUpStage(static_cast<int32_t>(state.range(0)));
  int32_t moves = 0;
  for (auto _ : state) {
    GameState.TimeLeft = kPlentyOfTime;
    RunTick();
    if (HoistState.HoistColumn != HoistState.PrevHoistColumn) ++moves;
    if (GameState.StageCleared != 0 || GameState.QuitConfirmed != 0) {
      state.SkipWithError("the stage ended");
      return;
    }
  }
  if (moves == 0) state.SkipWithError("the hoist never moved");
}
BENCHMARK(BM_PlayTick)->ArgName("stage")->Arg(1)->Arg(99)->Unit(benchmark::kMicrosecond);

}  // namespace
