/*
 * Binds the time bound into a callable that replays a recording through VerifyRun and copies the
 * outcome, field by field, into the RunVerdict the server judges.
 */
#include "server/replay_verifier.h"

#include "verify/verify_run.h"

RunVerifier MakeReplayVerifier(double maxReplaySeconds) {
  return [maxReplaySeconds](std::string_view recording) {
    VerifyLimits limits;
    limits.maxSeconds = maxReplaySeconds;
    const VerifiedRun run = VerifyRun(recording, limits);
    return RunVerdict{run.whole, run.reason, run.score,       run.stage,
                      run.ticks, run.day,    run.gameVersion, run.playedAt};
  };
}

std::string ReplayGameVersion() {
  return std::string(VerifierGameVersion());
}
