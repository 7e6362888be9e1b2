// quenk --stream: each game sent to the score server while it is played, so
// that others can watch it live (docs/server.md, "Live games"). The game's
// thread only queues what it hands over; a thread of the sender's own speaks
// HTTP, resumes from the server's count after a dropped connection, and
// never makes the game wait: past kMaxQueuedBytes unsent, the game's stream
// is given up instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/recording/stream_pieces.h"
#include "programs/desktop/command_result.h"
#include "programs/desktop/score_client.h"

inline constexpr size_t kMaxQueuedBytes = 4 * 1024 * 1024;

struct LiveOrder {
  std::string url;     // the server's base, as http://host:port
  std::string name;    // --name; empty: the kept player line's
  std::string folder;  // the data folder, where player.txt is
};

struct LiveHttp {
  HttpPost post;
  std::function<HttpAnswer(const std::string& url)> get;
};

// How long the sender keeps trying a server it cannot reach: it waits
// `retryMs` after the first failure, twice that after the next, up to
// `maxRetryMs`, and gives the game's stream up after `giveUpMs` in all.
struct LiveRetry {
  int retryMs = 250;
  int maxRetryMs = 4000;
  int giveUpMs = 60'000;
};

// What the sender has to say: the address to watch a game at, the run's
// result at its end, a stream given up. Called from the sender's thread.
using LiveReport = std::function<void(const CommandResult& said)>;

class LiveSender {
 public:
  LiveSender(LiveOrder order, LiveHttp http, LiveReport report, LiveRetry retry = {});
  ~LiveSender();  // Finish()
  LiveSender(const LiveSender&) = delete;
  LiveSender& operator=(const LiveSender&) = delete;

  // From the game's thread; none of them waits for the network. A game is
  // its header, its chunks and its end, in that order.
  void GameStarted(std::string header);
  void Chunk(std::string chunk);
  void GameEnded(std::string end);

  // Sends what is queued (or gives it up), then stops the sender's thread.
  void Finish();

 private:
  enum class Kind { Header, Chunk, End };
  struct Message {
    Kind kind;
    std::string bytes;
  };
  struct Stream;  // the game being sent, as the sender's thread sees it

  void Queue(Kind kind, std::string bytes);
  void Run();
  void Send(Stream& stream, const Message& message);

  LiveOrder order_;
  LiveHttp http_;
  LiveReport report_;
  LiveRetry retry_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Message> queue_;
  size_t queuedBytes_ = 0;
  bool overflowed_ = false;  // this game's stream was given up: drop until the next
  bool finishing_ = false;
  std::thread thread_;
};

// The pieces of every game (platform/recording/stream_pieces.h) queued on `sender`.
StreamPieces PiecesFor(LiveSender& sender);
