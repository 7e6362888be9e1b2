// The real verifier: the game replays the recording headlessly in this
// process (verify/verify_run.h), within a bound on its ticks and time.
#pragma once

#include <string>

#include "server/verified_run.h"

RunVerifier MakeReplayVerifier(double maxReplaySeconds);

// The version of the game built in, the only one whose runs are taken.
std::string ReplayGameVersion();
