// A live game on its way from the thread that reads it off the network to
// the game's thread that replays it: the stream header, the chunks and the
// end (their bytes, as platform/recording/stream_format.h has them) as they
// come. The game's thread waits here, and only here, for the network, at
// most as long as it says: a watcher's window is served in between.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/recording/recording_session.h"

class LiveFeed {
 public:
  // From the reading thread.
  void Header(std::string bytes);
  void Chunk(std::string bytes);
  void End(std::string bytes);
  void Closed(std::string why);  // the stream ends without its end

  // From the game's thread. Each waits at most `patience` for something to
  // give, the stream's end or Stop(), and says which came (NotYet: none).
  // The header into `header`; at the end, `why` there is none:
  LiveAnswers WaitHeader(std::string& header, std::string& why, std::chrono::milliseconds patience);
  // The next chunk appended to `answers`; `waiting` then holds the chunks
  // already come after it.
  LiveAnswers NextChunk(std::string& answers, size_t& waiting, std::chrono::milliseconds patience);
  // The end's bytes once the chunks have run out, or nullopt with `why`.
  std::optional<std::string> TakeEnd(std::string& why);

  // From any thread: the watcher has had enough; every wait returns.
  void Stop();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<std::string> header_;
  std::deque<std::string> chunks_;
  std::optional<std::string> end_;
  std::string closed_;  // why the stream ended without its end
  bool over_ = false;
  bool stopped_ = false;
};
