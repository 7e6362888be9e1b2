// Running the whole program on the headless backend for recorded runs: the
// same run can be recorded with a player and played back from its replay.
#pragma once

#include <functional>
#include <string>

#include "platform/headless/replay.h"

// What a run ends with: the last screen of its game (the last one shown at a
// pause other than the menus' 10 ms polls), its score and best score.
struct RunOutcome {
  std::string finalScreen;
  int32_t score = 0;
  int32_t hiScore = 0;
};

// Runs RunProgram() in a fresh working directory from the clock origin, with
// `player` called at the start of every pause (it may type and hold keys),
// and records the run into `replay`. The replay's own events, if any, are
// played back as well.
RunOutcome RecordRun(Replay& replay, const std::function<void(int32_t ms)>& player);

// The outcome's text form, kept next to a replay to check its playback.
std::string FormatOutcome(const RunOutcome& outcome);
