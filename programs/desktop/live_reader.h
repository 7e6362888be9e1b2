// quenk --watch: a live game read off the score server's event stream
// (GET /api/live/ID/events) on a thread of its own, into a LiveFeed. A
// dropped connection is taken up again where it broke (Last-Event-ID).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "programs/desktop/live_feed.h"
#include "programs/desktop/score_client.h"

// The events' address of a live game, from what a watcher may give:
// SERVER/live/ID (as --stream prints it), SERVER/?live=ID (the page's), or
// SERVER/api/live/ID/events itself. False, with a reason, for anything else.
bool LiveEventsUrl(const std::string& given, std::string& events, std::string& reason);

// How a stream is fetched: StreamOverHttp, or a stand-in.
using StreamGet =
    std::function<HttpAnswer(const std::string& url, const std::vector<std::string>& headers,
                             const TakeBytes& take, const std::atomic<bool>& stop)>;

// Base64 (with padding) to bytes; false when `text` is not base64.
bool DecodeBase64(const std::string& text, std::string& bytes);

class LiveReader {
 public:
  // Starts reading at once.
  LiveReader(std::string eventsUrl, LiveFeed& feed, StreamGet get = StreamOverHttp);
  ~LiveReader();  // stops reading, and the feed
  LiveReader(const LiveReader&) = delete;
  LiveReader& operator=(const LiveReader&) = delete;

 private:
  void Run();

  std::string url_;
  LiveFeed& feed_;
  StreamGet get_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
