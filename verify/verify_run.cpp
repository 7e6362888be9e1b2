/*
 * Replays a finished recording or a live stream of answers and returns what the game reached. Both
 * paths check the version first, then reset the shared program state and choose the headless
 * backend, and only then start the replay. A refused run returns before that state is touched.
 */
#include "verify/verify_run.h"

#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/game_version.h"
#include "platform/headless/headless.h"

namespace {

// A recording of another version is refused before it costs a replay.
bool ReadableByThisVersion(const RecordingHeader& header, VerifiedRun& run) {
  // Filled in before the comparison, so a refused run still reports its day and version.
  run.day = header.day;
  run.gameVersion = header.gameVersion;
  if (run.gameVersion == GameVersion()) return true;
  run.reason = "recorded by version " + run.gameVersion + " of the game, this is version " +
               std::string(GameVersion());
  return false;
}

void UseVerifierBackend() {
  ResetProgramState();
  UseHeadlessBackend();
  SetPlaybackSpeed(0);
  SetPlaybackHeld(false);
}

}  // namespace

std::string_view VerifierGameVersion() {
  return GameVersion();
}

VerifiedRun VerifyRun(std::string_view recording, const VerifyLimits& limits) {
  VerifiedRun run;
  Recording decoded;
  if (!DecodeRecording(recording, decoded, run.reason) ||
      !ReadableByThisVersion(decoded.header, run))
    return run;
  UseVerifierBackend();
  // Takes the original bytes again; the decoded copy serves only the header check.
  return ReplayGame(recording, PlaybackLimits{limits.maxTicks, limits.maxSeconds});
}

VerifiedRun VerifyLiveRun(const RecordingHeader& header, const VerifyLimits& limits,
                          LiveSource source) {
  VerifiedRun run;
  if (!ReadableByThisVersion(header, run)) return run;
  UseVerifierBackend();
  // The source is handed over here, so a refused header never consumes an answer.
  return ReplayLiveGame(header, PlaybackLimits{limits.maxTicks, limits.maxSeconds},
                        std::move(source));
}
