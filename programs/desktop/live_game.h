// The recording at the seam handed to a LiveSender as the game is played:
// the stream header when a game's recording starts, a chunk every
// kChunkEveryMs of pauses and at every stage's end, the rest and the end
// when the game ends (platform/recording/stream_format.h gives the bytes).
#pragma once

#include <cstdint>

#include "programs/desktop/live_sender.h"

// About two seconds of play: a watcher follows that far behind.
inline constexpr int32_t kChunkEveryMs = 2000;

// Every game recorded from now on goes to `sender` (nullptr: none). The
// games must be recorded (RecordEveryGame) for there to be any.
void StreamEveryGame(LiveSender* sender);
