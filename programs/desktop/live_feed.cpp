/*
 * Hands a live game's stream between threads: writers change the state under one lock, then wake
 * the readers, which wait for a header or chunk no longer than their patience.
 */
#include "programs/desktop/live_feed.h"

#include <utility>

void LiveFeed::Header(std::string bytes) {
  {
    std::lock_guard guard(lock_);
    // The first header stays; later ones are dropped.
    if (!header_) header_ = std::move(bytes);
  }
  changed_.notify_all();
}

void LiveFeed::Chunk(std::string bytes) {
  {
    std::lock_guard guard(lock_);
    chunks_.push_back(std::move(bytes));
  }
  changed_.notify_all();
}

void LiveFeed::End(std::string bytes) {
  {
    std::lock_guard guard(lock_);
    end_ = std::move(bytes);
    over_ = true;
  }
  changed_.notify_all();
}

void LiveFeed::Closed(std::string why) {
  {
    std::lock_guard guard(lock_);
    // Once the feed is over, by End or an earlier Closed, a later reason is ignored.
    if (!over_) closed_ = std::move(why);
    over_ = true;
  }
  changed_.notify_all();
}

void LiveFeed::Stop() {
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
  }
  // Called outside the block above, as Closed takes the lock itself.
  Closed("ended by the viewer");
}

LiveAnswers LiveFeed::WaitHeader(std::string& header, std::string& why,
                                 std::chrono::milliseconds patience) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, patience, [this] { return header_ || over_; }))
    return LiveAnswers::NotYet;
  if (!header_) {
    why = closed_.empty() ? "the stream ended before its game began" : closed_;
    return LiveAnswers::Over;
  }
  header = *header_;
  return LiveAnswers::Came;
}

LiveAnswers LiveFeed::NextChunk(std::string& answers, size_t& waiting,
                                std::chrono::milliseconds patience) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, patience, [this] { return !chunks_.empty() || over_; }))
    return LiveAnswers::NotYet;
  // Chunks queued before the end still come out, one a call (of three, `waiting` becomes 2); only
  // Stop cuts them off.
  if (chunks_.empty() || stopped_) return LiveAnswers::Over;
  answers += chunks_.front();
  chunks_.pop_front();
  waiting = chunks_.size();
  return LiveAnswers::Came;
}

std::optional<std::string> LiveFeed::TakeEnd(std::string& why) {
  std::lock_guard guard(lock_);
  // Does not wait: before the feed is over, both the result and `why` are empty.
  if (!end_) why = closed_;
  return end_;
}
