// One game streamed live: its header and chunks as they arrive, checked and
// (when a replay runs) proved before anyone sees them; its watchers, each
// a bounded queue of shared events; and whether it plays, ended or closed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/recording/stream_format.h"
#include "server/http/http_stream.h"
#include "server/live/live_replay.h"

// Where in a game's order its last event ("end" or "closed") stands.
inline constexpr int64_t kLastEventOrder = INT64_MAX / 2;

enum class LiveState { Playing, Ended, Closed };

struct LiveAnswer {
  int status = 200;
  std::string error;  // for a refusal
  int64_t next = 0;   // the next chunk's number
};

struct LiveInfo {
  std::string id, name, day, state, reason;
  int32_t stage = 0;
  int64_t score = 0;
  size_t watchers = 0;
  int64_t next = 0;
  int64_t started = 0;  // UTC seconds
};

class LiveGame {
 public:
  using Clock = std::chrono::steady_clock;
  struct Start {
    std::string id, keyHash, name, skeleton, secret, address;
    std::string header;  // the stream header's bytes
    RecordingHeader decoded;
    int64_t started = 0;
  };
  // Each event as it is sent: its place in the game's order (the header 0,
  // chunk N at N + 1, the last kLastEventOrder), its bytes, the game then.
  using Publisher = std::function<void(const LiveInfo&, int64_t order, const std::string&)>;
  // `replay`: the game proved as it goes, or null when this server does not.
  LiveGame(Start start, std::shared_ptr<LiveReplay> replay, Publisher publish = nullptr);
  // Another server's game, its events relayed here as they come.
  static std::shared_ptr<LiveGame> MakeRelay(const LiveInfo& info);
  ~LiveGame();

  const std::string& id() const { return start_.id; }
  const std::string& skeleton() const { return start_.skeleton; }
  const std::string& address() const { return start_.address; }
  bool KeyMatches(const std::string& key) const;

  LiveAnswer AddChunk(int64_t seq, std::string bytes);
  // The whole game's recording, once the end is read and matches the
  // chunks; else a refusal (the game is closed when the end cannot be).
  LiveAnswer End(std::string_view end, std::string& recording, std::string& name,
                 std::string& secret);
  void Close(const std::string& reason);

  // A watcher from the event after `lastEventId` (-1: from the header).
  std::shared_ptr<HttpStream> Watch(int64_t lastEventId, size_t queue);
  LiveInfo Info();
  // A relayed game's event; those at or before the last taken are dropped.
  void Relay(int64_t order, const std::string& event);
  int64_t Relayed();
  LiveState State();
  Clock::time_point LastActivity();

 private:
  void Broadcast(const HttpPiece& piece);
  void Publish(int64_t order, const HttpPiece& piece);
  void CloseLocked(const std::string& reason);

  const Start start_;
  std::mutex sending_;  // one chunk of the game at a time, in order
  std::mutex mutex_;
  std::shared_ptr<LiveReplay> replay_;
  LiveProgress progress_;  // the replay's, as of the last chunk
  std::vector<std::string> chunks_;
  ChunkCheck check_;
  std::vector<HttpPiece> events_;  // the header, then each chunk's
  HttpPiece last_;                 // "end" or "closed", once there is one
  std::vector<std::shared_ptr<HttpStream>> watchers_;
  LiveState state_ = LiveState::Playing;
  std::string reason_;
  Clock::time_point lastActivity_ = Clock::now();
  Publisher publish_;
  int64_t relayed_ = -1;  // a relayed game: the last event's order
};
