// Proving a score: a recording of one game replayed headlessly, as fast as
// the machine goes, within limits. Links quenk_game and quenk_headless.
//
// A recording is one game (a file that --record writes, or the page keeps
// as "the last game"). It is whole when it is a recording of this format,
// by this game's version, that replays to its end using every answer it
// holds, with every screen fingerprint and the final screen as recorded.
// The score is the score the replay reaches; nothing else in the file is
// trusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_recording.h"

struct VerifyLimits {
  int64_t maxTicks = 24 * 60 * 60 * 1000 / 90;  // a day of stage ticks
  double maxSeconds = 10.0;                     // of this machine's time
};

// What a replay of the recording reached: the game's own account of it.
using VerifiedRun = ReplayedGame;

// One at a time per process: it uses the game's and the platform's state.
VerifiedRun VerifyRun(std::string_view recording, const VerifyLimits& limits);

// The same for a game still being played, its answers taken from `source`
// as they arrive; `header` is the stream's (DecodeStreamHeader). Waiting for
// the source is not replay time: give maxSeconds 0 unless the source never
// waits.
VerifiedRun VerifyLiveRun(const RecordingHeader& header, const VerifyLimits& limits,
                          LiveSource source);

// This build's game version, which a recording must carry to verify.
std::string_view VerifierGameVersion();
