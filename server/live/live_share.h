// Live games across servers on one PostgreSQL database: each server keeps
// its games' events and state in tables and announces each new event
// (NOTIFY); the others list those games and relay their events to their own
// watchers. With SQLite a server's games are its own, and there is none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/live/live_game.h"

class LiveShare {
 public:
  virtual ~LiveShare() = default;
  // One of this server's games: an event (its place in the game's order,
  // its server-sent event's bytes) and the game as it stands.
  virtual void Publish(const LiveInfo& info, int64_t order, const std::string& event) = 0;
  virtual void Forget(const std::string& id) = 0;
  // Other servers' games being played, or one of theirs in any state.
  virtual std::vector<LiveInfo> OthersPlaying() = 0;
  virtual std::optional<LiveInfo> Other(const std::string& id) = 0;
  // A game's events after `order`, in order.
  virtual std::vector<std::pair<int64_t, std::string>> Events(const std::string& id,
                                                              int64_t after) = 0;
  // `changed` is called, from the share's own thread, with the game of
  // each event another server publishes.
  virtual void Follow(std::function<void(const std::string& id)> changed) = 0;
};

// The share for the store at `where`; null when it is not PostgreSQL.
std::unique_ptr<LiveShare> OpenLiveShare(const std::string& where);
