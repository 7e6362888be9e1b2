/*
 * Checks one recording by passing its bytes to VerifyRun and prints the result for a script to
 * read. An unreadable file and a run that is not whole give the same status.
 */
#include "programs/desktop/verify_file.h"

#include <cstdio>

#include "programs/desktop/command_line.h"
#include "programs/desktop/recording_files.h"
#include "verify/verify_run.h"

namespace {

constexpr int kNotWholeStatus = 1;

}  // namespace

int VerifyFile(const std::string& path) {
  std::string bytes;
  std::string reason;
  if (!ReadRecordingFile(path, bytes, reason)) {
    std::fprintf(stderr, "quenk: %s\n", reason.c_str());
    return kNotWholeStatus;
  }
  const VerifiedRun run = VerifyRun(bytes, VerifyLimits{});
  if (!run.whole) {
    std::fprintf(stderr, "quenk: %s: %s\n", ShownName(path).c_str(), run.reason.c_str());
    return kNotWholeStatus;
  }
  std::printf("score %lld\nstage %d\nticks %lld\n", static_cast<long long>(run.score), run.stage,
              static_cast<long long>(run.ticks));
  if (!run.day.empty()) std::printf("day %s\n", run.day.c_str());
  // Results that could not be written out count as a failure, even for a whole recording.
  return std::fflush(stdout) == 0 ? 0 : kNotWholeStatus;
}
