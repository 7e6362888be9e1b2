// What replaying a recording proved, and the one seam through which the
// server asks for it: the score service trusts nothing else a client sends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct RunVerdict {
  bool whole = false;  // replayed whole and consistent
  std::string reason;  // one line when not whole
  int64_t score = 0;
  int32_t stage = 0;
  int64_t ticks = 0;
  std::string day;          // "YYYY-MM-DD" for a daily challenge, "" for the ordinary game
  std::string gameVersion;  // from the recording's header
  int64_t playedAt = 0;     // UTC seconds since 1970 at its start; 0: not said (format 1)
};

// Replays a recording. Called by one thread at a time (the service holds a
// lock around it): the game runs on one platform core per process.
using RunVerifier = std::function<RunVerdict(std::string_view recording)>;
