/*
 * Cuts the recording of a running game into stream pieces for one LiveSender. The listener's
 * callbacks send the header, then chunks by pause time or at a stage's end, then the rest and the
 * end. They share streamTo, which is set before they are installed.
 */
#include "programs/desktop/live_game.h"

#include <string>
#include <utility>

#include "platform/recording/recording_session.h"
#include "platform/recording/stream_format.h"

namespace {

LiveSender* streamTo = nullptr;
int32_t pausedMs = 0;  // since the last chunk

void SendChunk() {
  // Time past the limit is not carried over: pauses of 700, 700 and 700 ms send at 2100, and
  // counting restarts at 0.
  pausedMs = 0;
  std::string chunk = TakeStreamChunk();
  if (!chunk.empty()) streamTo->Chunk(std::move(chunk));
}

}  // namespace

void StreamEveryGame(LiveSender* sender) {
  streamTo = sender;
  if (sender == nullptr) return SetRecordingListener({});
  SetRecordingListener({
      .started =
          [](const RecordingHeader& header) {
            pausedMs = 0;
            streamTo->GameStarted(EncodeStreamHeader(header));
          },
      .paused =
          [](int32_t ms) {
            pausedMs += ms;
            if (pausedMs >= kChunkEveryMs) SendChunk();
          },
      .stageEnded = SendChunk,
      .ended =
          [](std::string rest, int64_t pauses, uint32_t finalFingerprint) {
            if (!rest.empty()) streamTo->Chunk(std::move(rest));
            streamTo->GameEnded(EncodeStreamEnd(StreamEnd{pauses, finalFingerprint}));
          },
  });
}
