// The games being streamed to this server: who may start one, and how many
// streams and watchers one address may hold; games that go quiet are
// closed, and ended ones forgotten after a while.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/live/live_game.h"
#include "server/live/live_share.h"

class ScoreService;

struct LiveOptions {
  // Starts a live game's worker (live_replay.h); empty: games are proved
  // only when they end, as any submission.
  std::vector<std::string> workerCommand;
  size_t streamsPerAddress = 2;
  size_t games = 200;  // playing at once, each with its replay's process
  size_t watchersPerAddress = 16;
  size_t watcherQueue = 64;  // events past a watcher's backlog, about two minutes of play
  std::chrono::seconds idleLimit{60};
  std::chrono::seconds keepEnded{600};  // an ended game still answers GET this long
};

struct LiveStart {
  int status = 0;
  std::string error;
  std::string id, key;
};

class LiveGames {
 public:
  // `share`: the other servers on one database, or null for none.
  LiveGames(ScoreService& service, LiveOptions options, std::unique_ptr<LiveShare> share = nullptr);
  ~LiveGames();

  LiveStart Start(const std::string& name, const std::string& secret, const std::string& address,
                  std::string header);
  // One of this server's games, to write to.
  std::shared_ptr<LiveGame> Find(const std::string& id);
  // A game here or on another server on the database.
  std::optional<LiveInfo> Info(const std::string& id);
  std::vector<LiveInfo> Playing();
  // A game to watch: this server's, or another's relayed; null when none.
  std::shared_ptr<LiveGame> Watchable(const std::string& id);
  // A watcher for `address`, or null past its limit.
  std::shared_ptr<HttpStream> Watch(LiveGame& game, const std::string& address,
                                    int64_t lastEventId);

 private:
  void Sweep();
  // Another server's game has new events: relayed to its watchers here.
  void Relay(const std::string& id);

  ScoreService& service_;
  const LiveOptions options_;
  std::unique_ptr<LiveShare> share_;  // outlives the games, which publish to it
  std::mutex mutex_;
  std::mutex relaying_;  // one fetch of relayed events at a time, so they apply in order
  std::map<std::string, std::shared_ptr<LiveGame>> relays_;  // others' games watched here
  std::map<std::string, std::shared_ptr<LiveGame>> games_;
  std::map<std::string, std::vector<std::weak_ptr<HttpStream>>> watchers_;  // per address
  std::map<std::string, LiveGame::Clock::time_point> finished_;             // per game id
  bool stopping_ = false;
  std::condition_variable wake_;
  std::thread sweeper_;
};
