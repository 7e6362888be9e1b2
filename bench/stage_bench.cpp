// Costs of a stage's set-up and of one tick's work on the most crowded
// field. A tick's work should stay far below its 90 ms pause.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "game/flow.h"
#include "game/game_state.h"
#include "game/hoist.h"
#include "game/stage_setup.h"
#include "game/truck.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

void DrawSceneForStage(int32_t stage) {
  GameState.Stage = stage - 1;
  SetStageParameters();
  ResetHoist();
  ResetTruck();
  DrawStageScene(GameState.Stage);
}

// PlaceItems on a freshly drawn scene, another seed each time; reports the
// slowest placement besides the mean.
void BM_PlaceItems(benchmark::State& state) {
  const auto stage = static_cast<int32_t>(state.range(0));
  ResetProgramState();
  UseHeadlessBackend();
  double seed = 1.0;
  double worst = 0.0;
  for (auto _ : state) {
    DrawSceneForStage(stage);
    SeedRandom(seed++);
    const auto start = Clock::now();
    PlaceItems();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_PlaceItems)->Arg(1)->Arg(9)->Arg(99)->UseManualTime()->Iterations(5000);

void Blank(int32_t row, int32_t column) {
  MoveCursor(row, column);
  PutText(" ");
}

// Stage 99 with a shaft cleared down columns 18 to 22, the hoist at the
// bottom of it holding a letter and a truck standing: the hoist moves one
// column right and back, tick after tick, reading and redrawing its whole
// cable each time.
void SetUpCrowdedTick() {
  ResetProgramState();
  UseHeadlessBackend();
  SeedRandom(99.0);
  DrawSceneForStage(99);
  PlaceItems();
  for (int32_t row = 7; row <= 24; ++row) {
    for (int32_t column = 18; column <= 22; ++column) Blank(row, column);
  }
  HoistState = {20, 24, 20, 24, Idle, 0, 1, 'Z', kTrue};
  TruckState = {Waiting, 25, 24, 0, kBlank, 0};
  HeadlessOnPause([](int32_t) {
    const bool right = HoistState.HoistColumn == 20;
    HeadlessHoldKey(kScanRight, right);
    HeadlessHoldKey(kScanLeft, !right);
  });
  HeadlessHoldKey(kScanRight, true);
}

// The whole tick as the stage loop runs it (its pause is virtual here).
void BM_CrowdedTick(benchmark::State& state) {
  SetUpCrowdedTick();
  for (auto _ : state) {
    GameState.TimeLeft = 300;
    RunTick();
  }
  if (HoistState.HoistColumn == HoistState.PrevHoistColumn) {
    state.SkipWithError("the hoist stopped moving");
  }
}
BENCHMARK(BM_CrowdedTick)->Unit(benchmark::kMicrosecond);

// The same tick, each one timed on its own to find the slowest.
void BM_CrowdedTickWorst(benchmark::State& state) {
  SetUpCrowdedTick();
  double worst = 0.0;
  for (auto _ : state) {
    GameState.TimeLeft = 300;
    const auto start = Clock::now();
    RunTick();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_CrowdedTickWorst)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
