// Recordings of long games: their size per minute of play, and the time the
// verifier takes to prove one, scaled to a 10-minute game (target: under
// 50 ms). The game is played by the test player on a headless backend made
// to behave like a real machine: the clock wakes up to 3 ms late at every
// pause, and a held arrow types a key at once and then repeats 30 times a
// second after half a second, as a keyboard does.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_player.h"
#include "verify/verify_run.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;
constexpr int32_t kMaxLateUs = 3000;
constexpr int64_t kRepeatDelayMs = 500;
constexpr int64_t kRepeatEveryMs = 33;
constexpr double kMinutesPerMs = 1.0 / 60'000.0;

struct Arrow {
  int32_t scanCode;
  std::string_view key;
  int64_t heldSince = -1;
  int64_t typedUpTo = 0;
};

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

bool Held(int32_t scanCode) {
  std::lock_guard guard(Core().lock);
  return KeyHeld(Core().keys, scanCode);
}

// The keys a keyboard types for the arrows the player holds.
void TypeRepeats(std::array<Arrow, 4>& arrows, int64_t now) {
  for (Arrow& arrow : arrows) {
    if (!Held(arrow.scanCode)) {
      arrow.heldSince = -1;
      continue;
    }
    if (arrow.heldSince < 0) {
      arrow.heldSince = now;
      arrow.typedUpTo = now + kRepeatDelayMs;
      HeadlessType(arrow.key);
    }
    for (; arrow.typedUpTo + kRepeatEveryMs <= now; arrow.typedUpTo += kRepeatEveryMs) {
      HeadlessType(arrow.key);
    }
  }
}

struct LongGame {
  std::string recording;
  double minutes = 0;
};

// One game, played until the time runs out.
LongGame RecordLongGame() {
  TempDirectory directory;
  ResetProgramState();
  UseHeadlessBackend(12'345.678);
  HeadlessLateClock(kMaxLateUs, 1);
  std::array<Arrow, 4> arrows{
      {{kScanUp, kKeyUp}, {kScanDown, kKeyDown}, {kScanLeft, kKeyLeft}, {kScanRight, kKeyRight}}};
  int titles = 0;
  int64_t startMs = 0;
  LongGame game;
  HeadlessOnPause([&](int32_t ms) {
    if (ms == kMenuPollMs && Shows("press space key")) {
      HeadlessType(titles++ == 0 ? kKeySpace : kKeyEscape);
    }
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) {
      HeadlessType("i");
      startMs = HeadlessNowMs();
    }
    if (ms != kTickMs) return;
    TestPlayerStep();
    TypeRepeats(arrows, HeadlessNowMs());
  });
  RecordEveryGame([&](std::string recording) {
    game.recording = std::move(recording);
    game.minutes = static_cast<double>(HeadlessNowMs() - startMs) * kMinutesPerMs;
  });
  RunProgram();
  RecordEveryGame(nullptr);
  HeadlessOnPause(nullptr);
  return game;
}

const LongGame& TheGame() {
  static const LongGame game = RecordLongGame();
  return game;
}

void BM_RecordingSize(benchmark::State& state) {
  const LongGame& game = TheGame();
  for (auto _ : state) benchmark::DoNotOptimize(game.recording.size());
  state.counters["bytes"] = static_cast<double>(game.recording.size());
  state.counters["minutes"] = game.minutes;
  state.counters["bytes_per_minute"] = static_cast<double>(game.recording.size()) / game.minutes;
  state.counters["bytes_per_10_minutes"] =
      10.0 * static_cast<double>(game.recording.size()) / game.minutes;
}
BENCHMARK(BM_RecordingSize)->Iterations(1);

void BM_VerifyGame(benchmark::State& state) {
  const LongGame& game = TheGame();
  int64_t score = 0;
  for (auto _ : state) {
    const VerifiedRun run = VerifyRun(game.recording, VerifyLimits{});
    if (!run.whole) state.SkipWithError(run.reason.c_str());
    score = run.score;
  }
  state.counters["minutes"] = game.minutes;
  state.counters["score"] = static_cast<double>(score);
  // The time per iteration, scaled to a 10-minute game, in milliseconds.
  state.counters["ms_per_10_minutes"] = benchmark::Counter(
      game.minutes / 10.0 / 1000.0,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VerifyGame)->Unit(benchmark::kMillisecond);

}  // namespace
