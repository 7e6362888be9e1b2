// The games being streamed to this server: who may start one, and how many
// streams and watchers one address may hold; games that go quiet are
// closed, and ended ones forgotten after a while.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/live/live_game.h"

class ScoreService;

struct LiveOptions {
  // Starts a live game's worker (live_replay.h); empty: games are proved
  // only when they end, as any submission.
  std::vector<std::string> workerCommand;
  size_t streamsPerAddress = 2;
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
  LiveGames(ScoreService& service, LiveOptions options);
  ~LiveGames();

  LiveStart Start(const std::string& name, const std::string& secret, const std::string& address,
                  std::string header);
  std::shared_ptr<LiveGame> Find(const std::string& id);
  std::vector<LiveInfo> Playing();
  // A watcher for `address`, or null past its limit.
  std::shared_ptr<HttpStream> Watch(LiveGame& game, const std::string& address,
                                    int64_t lastEventId);

 private:
  void Sweep();

  ScoreService& service_;
  const LiveOptions options_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<LiveGame>> games_;
  std::map<std::string, std::vector<std::weak_ptr<HttpStream>>> watchers_;  // per address
  std::map<std::string, LiveGame::Clock::time_point> finished_;             // per game id
  bool stopping_ = false;
  std::condition_variable wake_;
  std::thread sweeper_;
};
