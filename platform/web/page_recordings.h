// What the page (platform/web/recordings.js) hears of recordings: a game's
// recording kept, and a watched recording ended. Each first shows the screen
// as the game left it, so that the page's listeners see the last picture.
#pragma once

#include <cstdint>
#include <string>

// A game has ended and its recording is kept in the stored directory.
void PageGameRecorded(const std::string& day, int32_t score);

struct WatchedRecording {
  bool whole = false;          // replayed to its end, consistent
  bool endedByViewer = false;  // ended early with Escape
  std::string reason;          // one line when not whole
  int32_t score = 0;
  int32_t stage = 0;
  int64_t ticks = 0;
  std::string day;  // "YYYY-MM-DD" of a daily challenge, else ""
};

// A recording of a game of `day` ("" for the ordinary game) is about to be
// watched.
void PageReplayStarted(const std::string& day);

// A recording watched in the canvas has ended (or stopped).
void PageReplayEnded(const WatchedRecording& watched);
