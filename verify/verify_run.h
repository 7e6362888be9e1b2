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

struct VerifyLimits {
  int64_t maxTicks = 24 * 60 * 60 * 1000 / 90;  // a day of stage ticks
  double maxSeconds = 10.0;                     // of this machine's time
};

struct VerifiedRun {
  bool whole = false;  // replayed whole and consistent
  std::string reason;  // one line when not whole
  int64_t score = 0;
  int32_t stage = 0;        // the stage reached
  int64_t ticks = 0;        // the pauses replayed (each stage tick is one)
  std::string day;          // "YYYY-MM-DD" for a daily challenge, "" for the ordinary game
  std::string gameVersion;  // from the recording's header
};

// One at a time per process: it uses the game's and the platform's state.
VerifiedRun VerifyRun(std::string_view recording, const VerifyLimits& limits);

// This build's game version, which a recording must carry to verify.
std::string_view VerifierGameVersion();
