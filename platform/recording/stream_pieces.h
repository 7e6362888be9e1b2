// The recording at the seam cut into the pieces a live game is sent in
// (stream_format.h): the stream header when a game's recording starts, a
// chunk every kChunkEveryMs of pauses and at every stage's end, the rest and
// the end when the game ends. Every program that streams (the desktop's
// --stream, the page's "stream live") hands them on from here; all of it
// runs on the game's thread, so a receiver must only queue them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// About two seconds of play: a watcher follows that far behind.
inline constexpr int32_t kChunkEveryMs = 2000;

struct StreamPieces {
  std::function<void(std::string header)> started;
  std::function<void(std::string chunk)> chunk;
  std::function<void(std::string end)> ended;
};

// Every game recorded from now on goes to `pieces` (empty ones: none). The
// games must be recorded (RecordEveryGame) for there to be any.
void StreamEveryGame(StreamPieces pieces);
