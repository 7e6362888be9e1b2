/*
 * Replays one game in step with messages read from `in`, answering on `out`. The header must come
 * first; after it, the replay itself pulls chunks through the `moreAnswers` callback, which
 * reports progress before each read. Whatever stops the game, the last message is a verdict.
 */
#include "server/live/live_replay_worker.h"

#include <nlohmann/json.hpp>

#include "game/game_state.h"
#include "platform/recording/stream_format.h"
#include "server/live/live_replay.h"
#include "verify/verify_run.h"

namespace {

constexpr auto kForever = WorkerClock::time_point::max();

bool Report(int out, char kind, const std::string& text) {
  return SendMessage(out, std::string(1, kind) + text, kForever);
}

RunVerdict Verdict(const VerifiedRun& run) {
  return RunVerdict{run.whole, run.reason, run.score,       run.stage,
                    run.ticks, run.day,    run.gameVersion, run.playedAt};
}

}  // namespace

int ServeLiveReplay(int in, int out) {
  std::string message;
  // Status 2 means no header came and no verdict was sent; 0 means a verdict was sent, even a
  // refusal, and 1 that sending it failed.
  if (!ReceiveMessage(in, message, kForever) || message.empty() || message[0] != kLiveHeader)
    return 2;
  RecordingHeader header;
  VerifiedRun run;
  if (!DecodeStreamHeader(std::string_view(message).substr(1), header, run.reason))
    return Report(out, kLiveVerdict, VerdictText(Verdict(run))) ? 0 : 1;
  int64_t chunks = 0;
  std::string end;
  bool ended = false;
  LiveSource source;
  // Asked for more once every answer so far is replayed: the chunks so far
  // are proved.
  source.moreAnswers = [&](std::string& append) {
    // `chunks` counts those received before this call, so the first report says 0 and chunk 3 is
    // reported by the call after the one that read it.
    const nlohmann::json progress = {
        {"chunks", chunks}, {"stage", GameState.Stage}, {"score", GameState.Score}};
    if (!Report(out, kLiveProgress, progress.dump())) return LiveAnswers::Over;
    if (!ReceiveMessage(in, message, kForever) || message.empty()) return LiveAnswers::Over;
    if (message[0] == kLiveChunk) {
      append.append(message, 1);
      ++chunks;
      return LiveAnswers::Came;
    }
    // Any other kind also stops the game but leaves `ended` false, so `source.end` yields no end.
    ended = message[0] == kLiveEnd;
    end = message.substr(1);
    return LiveAnswers::Over;
  };
  source.end = [&](StreamEnd& streamEnd) {
    std::string reason;
    return ended && DecodeStreamEnd(end, streamEnd, reason);
  };
  // Waiting for chunks is not replay time: the tick limit bounds the work.
  run = VerifyLiveRun(header, VerifyLimits{VerifyLimits{}.maxTicks, 0}, std::move(source));
  return Report(out, kLiveVerdict, VerdictText(Verdict(run))) ? 0 : 1;
}
