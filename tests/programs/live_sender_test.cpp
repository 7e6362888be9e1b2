// The live sender against a stand-in server that keeps what it is sent: a
// game arrives whole and in order through dropped connections, a refusal
// stops that game's stream (and only that one), and the game's side never
// waits for the network, giving a stream up when too much is unsent.
#include "programs/desktop/live_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_directory.h"

namespace {

using nlohmann::json;

// What the stand-in does with a request, the n-th of its kind ("header",
// "chunk 3", "end"): answer, keep it and lose the answer (a connection
// dropped after the server read it), lose it unread, or refuse it.
enum class Fate { Answer, KeptUnanswered, Lost, Refused };

class StandInServer {
 public:
  std::map<std::string, Fate> fates;  // by request, for its first try only
  long refusal = 410;
  std::string received;  // the chunks kept, end to end
  std::string end;
  std::vector<std::string> log;  // every request, as "POST chunk 3"
  std::mutex lock;
  std::condition_variable released;
  bool held = false;  // while true, every request waits

  LiveHttp Http() {
    return {[this](const std::string& url, const std::vector<std::string>& headers,
                   const std::string& body) { return Post(url, headers, body); },
            [this](const std::string& url) { return Get(url); }};
  }

 private:
  static constexpr const char* kId = "0123456789abcdef0123456789abcdef";
  long long next_ = 0;
  std::map<std::string, int> tries_;

  Fate FateOf(const std::string& what) {
    const auto found = fates.find(what);
    return found != fates.end() && tries_[what]++ == 0 ? found->second : Fate::Answer;
  }

  HttpAnswer Post(const std::string& url, const std::vector<std::string>& headers,
                  const std::string& body) {
    std::unique_lock guard(lock);
    released.wait(guard, [this] { return !held; });
    std::smatch match;
    std::string what;
    if (std::regex_search(url, match, std::regex("/api/live\\?name=(.*)$"))) {
      what = "header";
    } else if (std::regex_search(url, match, std::regex("/chunks\\?seq=([0-9]+)$"))) {
      what = "chunk " + match[1].str();
    } else if (url.ends_with("/end")) {
      what = "end";
    }
    log.push_back("POST " + what);
    const bool keyed = std::find(headers.begin(), headers.end(),
                                 std::string("X-Quenk-Stream-Key: the-key")) != headers.end();
    const Fate fate = FateOf(what);
    if (fate == Fate::Lost) return {0, "", "connection reset"};
    if (fate == Fate::Refused) return {refusal, R"({"error": "no\u0007 more"})", ""};
    HttpAnswer answer{200, "", ""};
    if (what == "header") {
      next_ = 0;
      answer = {201, json{{"id", kId}, {"key", "the-key"}, {"next", 0}}.dump(), ""};
    } else if (!keyed) {
      answer = {403, R"({"error": "wrong key"})", ""};
    } else if (what == "end") {
      this->end = body;
      answer = {201, R"({"score": 120, "rank": 2})", ""};
    } else {
      const long long seq = std::stoll(what.substr(6));
      if (seq == next_) received += body, ++next_;
      answer = {seq < next_ ? 200L : 409L, json{{"next", next_}}.dump(), ""};
    }
    if (fate == Fate::KeptUnanswered) return {0, "", "connection reset"};
    return answer;
  }

  HttpAnswer Get(const std::string& url) {
    std::lock_guard guard(lock);
    log.push_back("GET " + url.substr(url.rfind('/') + 1));
    return {200, json{{"state", "playing"}, {"next", next_}}.dump(), ""};
  }
};

constexpr LiveRetry kQuickRetry{1, 1, 2000};

struct Said {
  std::mutex lock;
  std::vector<std::string> lines;
  LiveReport Report() {
    return [this](const CommandResult& said) {
      std::lock_guard guard(lock);
      lines.push_back(said.output + said.errors);
    };
  }
};

// A game of `chunks` chunks "c0", "c1", ... sent through a fresh sender.
void SendGame(LiveSender& sender, int chunks, const std::string& tag = "") {
  sender.GameStarted("header" + tag);
  for (int i = 0; i < chunks; ++i) sender.Chunk(tag + "c" + std::to_string(i));
  sender.GameEnded("end" + tag);
}

class LiveSenderTest : public ::testing::Test {
 protected:
  TempDirectory folder_;
  LiveOrder order_{"http://quenk.test:8080/", "Ann", folder_.path()};
};

TEST_F(LiveSenderTest, AGameArrivesWholeAndInOrderThroughDroppedConnections) {
  StandInServer server;
  server.fates = {{"chunk 1", Fate::Lost},
                  {"chunk 2", Fate::KeptUnanswered},
                  {"chunk 4", Fate::Lost},
                  {"end", Fate::Lost}};
  Said said;
  {
    LiveSender sender(order_, server.Http(), said.Report(), kQuickRetry);
    SendGame(sender, 6);
  }
  EXPECT_EQ(server.received, "c0c1c2c3c4c5");
  EXPECT_EQ(server.end, "end");
  ASSERT_EQ(said.lines.size(), 2u);
  EXPECT_EQ(said.lines[0],
            "watch it live: http://quenk.test:8080/?live=0123456789abcdef0123456789abcdef (or "
            "quenk --watch http://quenk.test:8080/live/0123456789abcdef0123456789abcdef)\n");
  EXPECT_EQ(said.lines[1], "stored: score 120, rank 2\n");
  // Chunk 2 reached the server before its answer was lost: it is not sent again.
  EXPECT_EQ(std::count(server.log.begin(), server.log.end(), "POST chunk 2"), 1);
}

TEST_F(LiveSenderTest, ARefusalStopsOnlyThatGamesStream) {
  struct Case {
    const char* refused;
    long status;
    const char* said;
  };
  const Case cases[] = {
      {"header", 403, "the server refused it (HTTP 403: no? more)"},
      {"chunk 2", 410, "the server refused a chunk (HTTP 410: no? more)"},
      {"chunk 0", 422, "the server refused a chunk (HTTP 422: no? more)"},
      {"end", 422, "the score server refused the run (HTTP 422): no? more"},
  };
  for (const Case& c : cases) {
    StandInServer server;
    server.fates = {{c.refused, Fate::Refused}};
    server.refusal = c.status;
    Said said;
    {
      LiveSender sender(order_, server.Http(), said.Report(), kQuickRetry);
      SendGame(sender, 4, "a");
      SendGame(sender, 2, "b");
    }
    ASSERT_FALSE(said.lines.empty()) << c.refused;
    const auto refused = std::find_if(said.lines.begin(), said.lines.end(), [&](auto& line) {
      return line.find(c.said) != std::string::npos;
    });
    EXPECT_NE(refused, said.lines.end()) << c.refused << ": " << said.lines[0];
    // Nothing more of the first game is sent after its refusal; the second
    // game goes whole.
    const auto at =
        std::find(server.log.begin(), server.log.end(), "POST " + std::string(c.refused));
    ASSERT_NE(at, server.log.end());
    EXPECT_EQ(*(at + 1), "POST header") << c.refused;
    EXPECT_EQ(server.end, "endb") << c.refused;
    EXPECT_EQ(said.lines.back(), "stored: score 120, rank 2\n") << c.refused;
  }
}

TEST_F(LiveSenderTest, TheGameNeverWaitsAndAStreamTooFarBehindIsGivenUp) {
  StandInServer server;
  server.held = true;  // the server answers nothing for now
  Said said;
  {
    LiveSender sender(order_, server.Http(), said.Report(), kQuickRetry);
    const std::string tick(1000, 't');
    sender.GameStarted("header");
    for (size_t sent = 0; sent <= kMaxQueuedBytes; sent += tick.size()) sender.Chunk(tick);
    sender.GameEnded("end");
    SendGame(sender, 3);
    {
      std::lock_guard guard(server.lock);
      server.held = false;
    }
    server.released.notify_all();
  }
  ASSERT_EQ(said.lines.size(), 4u);
  EXPECT_NE(said.lines[1].find("stopped: the server fell too far behind"), std::string::npos)
      << said.lines[1];
  EXPECT_EQ(said.lines.back(), "stored: score 120, rank 2\n");
  EXPECT_EQ(server.received, "c0c1c2");
}

}  // namespace
