#include "tests/support/replay_run.h"

#include "game/flow.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"

namespace {

constexpr int32_t kMenuPollMs = 10;

}  // namespace

RunOutcome RecordRun(Replay& replay, const std::function<void(int32_t ms)>& player) {
  TempDirectory directory;
  const Replay script = replay;
  replay.events.clear();
  replay.frames.clear();
  ResetProgramState();
  UseHeadlessBackend(script.clockOrigin);
  HeadlessPlay(script);
  RunOutcome outcome;
  HeadlessOnPause([&](int32_t ms) {
    if (ms != kMenuPollMs) outcome.finalScreen = ScreenText();
    if (player) player(ms);
  });
  HeadlessRecord(&replay);
  RunProgram();
  HeadlessRecord(nullptr);
  HeadlessOnPause(nullptr);
  outcome.score = GameState.Score;
  outcome.hiScore = GameState.HiScore;
  return outcome;
}

std::string FormatOutcome(const RunOutcome& outcome) {
  return "score " + std::to_string(outcome.score) + "\nhiscore " + std::to_string(outcome.hiScore) +
         "\n" + outcome.finalScreen;
}
