// Running the whole program on the headless backend with every game
// recorded, and replaying one of those recordings, for recorded-run tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_recording.h"

// What a game ends with: its last screen, its score and the best score.
struct RunOutcome {
  std::string finalScreen;
  int32_t score = 0;
  int32_t hiScore = 0;
};

// Runs RunProgram() in a fresh working directory from the clock origin, with
// `player` called at the start of every pause (it may type and hold keys),
// recording every game; returns each game's recording and outcome.
struct RecordedGame {
  std::string recording;
  RunOutcome outcome;
};
std::vector<RecordedGame> RecordRun(double clockOrigin,
                                    const std::function<void(int32_t ms)>& player);

// Replays a recording on a fresh headless backend in a fresh working
// directory, as fast as it goes.
RunOutcome ReplayRecording(std::string_view recording, ReplayedGame& replayed);

// The outcome's text form, kept next to a recording to check its playback.
std::string FormatOutcome(const RunOutcome& outcome);
