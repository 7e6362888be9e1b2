// A stand-in for replaying, for the tests of what the server does around it:
// a "recording" here is one line naming what its replay would prove,
//   FAKE version=0.1.0 score=120 stage=2 ticks=900 day=2026-12-13 nonce=7
// (day and nonce optional; played=SECONDS, the time of play, is now unless
// given; cpu=MS spends that much CPU time first, as a costly replay would);
// anything else does not replay.
#pragma once

#include <cstdint>
#include <string>

#include "server/verified_run.h"

inline constexpr const char* kFakeGameVersion = "0.1.0";

RunVerdict FakeVerify(std::string_view recording);

std::string FakeRecording(int64_t score, const std::string& day = "", int64_t nonce = 0,
                          const std::string& version = kFakeGameVersion);
