// Costs of a stage's set-up and of one tick's work on a crowded field.
#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "game/stage_setup.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// PlaceItems on a freshly drawn scene; each iteration uses another seed.
void BM_PlaceItems(benchmark::State& state) {
  const auto stage = static_cast<int32_t>(state.range(0));
  ResetProgramState();
  UseHeadlessBackend();
  double seed = 1.0;
  for (auto _ : state) {
    state.PauseTiming();
    SeedRandom(seed++);
    GameState.Stage = stage - 1;
    SetStageParameters();
    DrawStageScene(GameState.Stage);
    state.ResumeTiming();
    PlaceItems();
  }
}
BENCHMARK(BM_PlaceItems)->Arg(1)->Arg(9)->Arg(99);

}  // namespace
