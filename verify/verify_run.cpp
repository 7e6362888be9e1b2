#include "verify/verify_run.h"

#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/game_version.h"
#include "platform/headless/headless.h"

namespace {

// A recording of another version is refused before it costs a replay.
bool ReadableByThisVersion(std::string_view recording, VerifiedRun& run) {
  Recording decoded;
  if (!DecodeRecording(recording, decoded, run.reason)) return false;
  run.day = decoded.header.day;
  run.gameVersion = decoded.header.gameVersion;
  if (run.gameVersion == GameVersion()) return true;
  run.reason = "recorded by version " + run.gameVersion + " of the game, this is version " +
               std::string(GameVersion());
  return false;
}

}  // namespace

std::string_view VerifierGameVersion() {
  return GameVersion();
}

VerifiedRun VerifyRun(std::string_view recording, const VerifyLimits& limits) {
  VerifiedRun run;
  if (!ReadableByThisVersion(recording, run)) return run;
  ResetProgramState();
  UseHeadlessBackend();
  SetPlaybackSpeed(0);
  SetPlaybackHeld(false);
  return ReplayGame(recording, PlaybackLimits{limits.maxTicks, limits.maxSeconds});
}
