/*
 * Takes one game from Playing to Ended or Closed, a change made once, and sends its events to
 * watchers and to the publisher. AddChunk checks and proves a chunk holding only sending_, then
 * commits it under mutex_, so watchers are served during a slow proof. Watch queues the stored
 * events and joins the watchers under one lock, so no event falls between the two. A relayed game
 * has an empty header and no replay, and is fed through Relay alone.
 */
#include "server/live/live_game.h"

#include <openssl/crypto.h>

#include "server/live/server_events.h"
#include "verify/sha256_hex.h"

namespace {

// The replay of a chunk takes milliseconds; a player waits this long at
// most for its chunk to be proved before it is sent on unproved.
constexpr auto kProofWait = std::chrono::milliseconds(3000);

const char* StateName(LiveState state) {
  switch (state) {
    case LiveState::Playing:
      return "playing";
    case LiveState::Ended:
      return "ended";
    case LiveState::Closed:
      return "closed";
  }
  return "?";
}

LiveAnswer Refuse(int status, std::string error, int64_t next = 0) {
  return {status, std::move(error), next};
}

}  // namespace

LiveGame::LiveGame(Start start, std::shared_ptr<LiveReplay> replay, Publisher publish)
    : start_(std::move(start)), replay_(std::move(replay)), publish_(std::move(publish)) {
  if (start_.header.empty()) return;  // relayed: the header comes as an event
  // The header takes place 0, so chunk N stands at events_[N + 1]; Watch counts on this.
  events_.push_back(EventPiece("header", Base64(start_.header)));
  Publish(0, events_[0]);
}

std::shared_ptr<LiveGame> LiveGame::MakeRelay(const LiveInfo& info) {
  Start start;
  start.id = info.id;
  start.name = info.name;
  start.decoded.day = info.day;
  start.started = info.started;
  return std::make_shared<LiveGame>(std::move(start), nullptr);
}

// Info() locks mutex_, so a caller must have released it first or it deadlocks.
void LiveGame::Publish(int64_t order, const HttpPiece& piece) {
  if (publish_) publish_(Info(), order, *piece);
}

void LiveGame::Relay(int64_t order, const std::string& event) {
  std::lock_guard lock(mutex_);
  if (order <= relayed_ || state_ != LiveState::Playing) return;
  relayed_ = order;
  auto piece = std::make_shared<const std::string>(event);
  if (order == kLastEventOrder) {
    const bool ended = event.starts_with("event: end");
    state_ = ended ? LiveState::Ended : LiveState::Closed;
    reason_ = ended ? "ended" : "closed on its server";
    last_ = piece;
    Broadcast(last_);
    for (const auto& watcher : watchers_) watcher->Close();
    watchers_.clear();
    return;
  }
  events_.push_back(piece);
  Broadcast(piece);
  lastActivity_ = Clock::now();
}

int64_t LiveGame::Relayed() {
  std::lock_guard lock(mutex_);
  return relayed_;
}

LiveGame::~LiveGame() {
  Close("the server stopped");
}

bool LiveGame::KeyMatches(const std::string& key) const {
  const std::string hash = Sha256Hex(key);
  // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes of both; its time
  // does not depend on where they differ.
  return hash.size() == start_.keyHash.size() &&
         CRYPTO_memcmp(hash.data(), start_.keyHash.data(), hash.size()) == 0;
}

LiveAnswer LiveGame::AddChunk(int64_t seq, std::string bytes) {
  // Held to the end, proof included, so chunks are proved and published in order. Where both locks
  // are needed, sending_ is taken before mutex_.
  std::lock_guard sending(sending_);
  ChunkCheck after;
  std::shared_ptr<LiveReplay> replay;
  {
    std::lock_guard lock(mutex_);
    replay = replay_;
    const int64_t next = int64_t(chunks_.size());
    if (state_ != LiveState::Playing) return Refuse(410, "the game is " + reason_, next);
    // A sender that missed the answer may repeat a chunk: with 3 held, chunk 1 with the same bytes
    // gets 200 and next 3, with other bytes 409.
    if (seq < next && chunks_[size_t(seq)] == bytes) return {200, "", next};
    if (seq != next) return Refuse(409, "chunk " + std::to_string(next) + " comes next", next);
    if (bytes.size() > kMaxChunkBytes)
      return Refuse(413, "a chunk is at most " + std::to_string(kMaxChunkBytes) + " bytes", next);
    // The check advances a copy, which becomes check_ only when the chunk is accepted.
    after = check_;
    lastActivity_ = Clock::now();
  }
  if (std::string reason; !CheckChunk(bytes, after, reason)) {
    Close(reason);
    return Refuse(422, reason, seq);
  }
  if (replay) {
    replay->Feed(bytes);
    replay->Await(seq + 1, kProofWait);
    // Only a verdict that the game is not whole stops the chunk. If the wait ran out with no
    // verdict, the chunk goes on, and the verdict is asked for again with the next one.
    if (const auto verdict = replay->Verdict(); verdict && !verdict->whole) {
      Close(verdict->reason);
      return Refuse(422, verdict->reason, seq);
    }
  }
  HttpPiece piece = EventPiece("chunk", Base64(bytes), seq);
  {
    std::lock_guard lock(mutex_);
    if (replay) progress_ = replay->Progress();
    // The game may have been closed while mutex_ was free, by the sweeper or by a newer game of
    // the same player.
    if (state_ != LiveState::Playing) return Refuse(410, "the game is " + reason_, seq);
    check_ = after;
    events_.push_back(piece);
    chunks_.push_back(std::move(bytes));
    Broadcast(piece);
  }
  Publish(seq + 1, piece);
  return {200, "", seq + 1};
}

LiveAnswer LiveGame::End(std::string_view end, std::string& recording, std::string& name,
                         std::string& secret) {
  std::lock_guard sending(sending_);
  std::unique_lock lock(mutex_);
  const int64_t next = int64_t(chunks_.size());
  if (state_ != LiveState::Playing) return Refuse(410, "the game is " + reason_, next);
  StreamEnd streamEnd;
  std::string reason;
  // An end that cannot be decoded leaves the game playing, so it can be sent again; one that does
  // not fit the chunks closes the game below.
  if (!DecodeStreamEnd(end, streamEnd, reason)) return Refuse(400, reason, next);
  std::string answers;
  for (const std::string& chunk : chunks_) answers += chunk;
  Recording whole;
  if (!AssembleRecording(start_.decoded, std::move(answers), streamEnd, whole, reason)) {
    CloseLocked(reason);
    lock.unlock();
    Publish(kLastEventOrder, last_);
    return Refuse(422, reason, next);
  }
  recording = EncodeRecording(whole);
  name = start_.name;
  secret = start_.secret;
  state_ = LiveState::Ended;
  reason_ = "ended";
  last_ = EventPiece("end", Base64(end));
  Broadcast(last_);
  for (const auto& watcher : watchers_) watcher->Close();
  watchers_.clear();
  // The recording is proved once more as any submission is: one path.
  replay_.reset();
  lock.unlock();
  Publish(kLastEventOrder, last_);
  return {200, "", next};
}

void LiveGame::Close(const std::string& reason) {
  std::shared_ptr<LiveReplay> replay;  // its worker is stopped outside the lock
  HttpPiece last;
  {
    std::lock_guard lock(mutex_);
    // Closing a finished game does nothing, so the destructor may call this in any state. A
    // relayed game is left alone too: its last event comes from its own server.
    if (state_ != LiveState::Playing || start_.header.empty()) return;
    CloseLocked(reason);
    replay = std::move(replay_);
    last = last_;
  }
  Publish(kLastEventOrder, last);
}

// The caller holds mutex_, and publishes last_ once it has released it.
void LiveGame::CloseLocked(const std::string& reason) {
  state_ = LiveState::Closed;
  reason_ = reason;
  last_ = EventPiece("closed", reason);
  Broadcast(last_);
  // Closed after the broadcast, since a closed stream refuses pushes; what is already queued can
  // still be taken.
  for (const auto& watcher : watchers_) watcher->Close();
  watchers_.clear();
}

void LiveGame::Broadcast(const HttpPiece& piece) {
  std::erase_if(watchers_, [&](const auto& watcher) { return !watcher->Push(piece); });
}

std::shared_ptr<HttpStream> LiveGame::Watch(int64_t lastEventId, size_t queue) {
  std::lock_guard lock(mutex_);
  // Room for the whole backlog, the last event and `queue` more: with 10 events and a queue of 64
  // that is 75, so the backlog alone cannot overflow the stream.
  auto stream = std::make_shared<HttpStream>(events_.size() + 1 + queue);
  // A game relayed from another server may not have its header here yet:
  // then every event reaches this watcher as it is relayed.
  if (lastEventId < 0 && !events_.empty()) stream->Push(events_[0]);
  // Event ids are chunk numbers, one less than the place in events_: after id 4 this starts at
  // place 6, chunk 5; for -1 it starts at place 1, chunk 0, the header having been pushed above.
  for (size_t i = size_t(std::max<int64_t>(lastEventId + 1, 0)) + 1; i < events_.size(); ++i)
    stream->Push(events_[i]);
  if (state_ == LiveState::Playing) {
    watchers_.push_back(stream);
  } else {
    stream->Push(last_);
    stream->Close();
  }
  return stream;
}

LiveInfo LiveGame::Info() {
  LiveInfo info;
  std::lock_guard lock(mutex_);
  const LiveProgress& progress = progress_;
  // Broadcast notices a reader that left only at its next push, so the closed ones are dropped
  // before counting.
  std::erase_if(watchers_, [](const auto& watcher) { return watcher->Closed(); });
  info.id = start_.id;
  info.name = start_.name;
  info.day = start_.decoded.day;
  info.state = StateName(state_);
  if (state_ == LiveState::Closed) info.reason = reason_;
  info.stage = progress.stage;
  info.score = progress.score;
  info.watchers = watchers_.size();
  info.next = int64_t(chunks_.size());
  info.started = start_.started;
  return info;
}

LiveState LiveGame::State() {
  std::lock_guard lock(mutex_);
  return state_;
}

LiveGame::Clock::time_point LiveGame::LastActivity() {
  std::lock_guard lock(mutex_);
  return lastActivity_;
}
