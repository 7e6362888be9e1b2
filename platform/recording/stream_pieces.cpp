/*
 * Turns recording events into stream pieces for one shared receiver, adding up pauses until a
 * chunk is due and sending a game's leftover bytes before its end piece.
 */
#include "platform/recording/stream_pieces.h"

#include <utility>

#include "platform/recording/recording_session.h"
#include "platform/recording/stream_format.h"

namespace {

StreamPieces receiver;
int32_t pausedMs = 0;  // since the last chunk

void SendChunk() {
  pausedMs = 0;
  std::string chunk = TakeStreamChunk();
  if (!chunk.empty()) receiver.chunk(std::move(chunk));
}

}  // namespace

void StreamEveryGame(StreamPieces pieces) {
  receiver = std::move(pieces);
  // The lambdas below call all three unchecked, so one missing turns streaming off.
  if (!receiver.started || !receiver.chunk || !receiver.ended) return SetRecordingListener({});
  RecordingListener listener;
  listener.started = [](const RecordingHeader& header) {
    pausedMs = 0;
    receiver.started(EncodeStreamHeader(header));
  };
  listener.paused = [](int32_t ms) {
    pausedMs += ms;
    // Pauses of 1500 and 600 send at 2100, and the count restarts at 0, not 100.
    if (pausedMs >= kChunkEveryMs) SendChunk();
  };
  listener.stageEnded = SendChunk;
  listener.ended = [](std::string rest, int64_t pauses, uint32_t finalFingerprint) {
    if (!rest.empty()) receiver.chunk(std::move(rest));
    receiver.ended(EncodeStreamEnd(StreamEnd{pauses, finalFingerprint}));
  };
  SetRecordingListener(std::move(listener));
}
