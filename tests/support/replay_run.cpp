/*
 * Plays the whole program with a scripted player to collect recordings, or plays one recording
 * back, and notes how each game ended. Both ways share the program's global state, so each resets
 * it and the headless backend before it begins. The outcome is read from the live screen and
 * GameState, so it must be taken before anything else changes them.
 */
#include "tests/support/replay_run.h"

#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/headless/headless.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"

namespace {

RunOutcome OutcomeNow() {
  return {ScreenText(), GameState.Score, GameState.HiScore};
}

}  // namespace

std::vector<RecordedGame> RecordRun(double clockOrigin,
                                    const std::function<void(int32_t ms)>& player) {
  TempDirectory directory;
  ResetProgramState();
  UseHeadlessBackend(clockOrigin);
  HeadlessOnPause(player);
  std::vector<RecordedGame> games;
  RecordEveryGame([&](std::string recording) {
    // Taken as each recording is handed over, because the next game overwrites the screen and
    // score.
    games.push_back({std::move(recording), OutcomeNow()});
  });
  RunProgram();
  // The callback refers to the local list of games, so it must be removed before this function
  // returns.
  RecordEveryGame(nullptr);
  HeadlessOnPause(nullptr);
  return games;
}

RunOutcome ReplayRecording(std::string_view recording, ReplayedGame& replayed) {
  TempDirectory directory;
  ResetProgramState();
  UseHeadlessBackend();
  SetPlaybackSpeed(0);
  replayed = ReplayGame(recording, PlaybackLimits{});
  // Playback speed is set outside this function's own state, so it is put back for whatever runs
  // next.
  SetPlaybackSpeed(1);
  return OutcomeNow();
}

std::string FormatOutcome(const RunOutcome& outcome) {
  return "score " + std::to_string(outcome.score) + "\nhiscore " + std::to_string(outcome.hiScore) +
         "\n" + outcome.finalScreen;
}
