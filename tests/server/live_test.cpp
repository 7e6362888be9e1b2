// Live games through the real server: a game streamed chunk by chunk is
// proved as it goes (the live replay in its worker process), followed by a
// watcher from its first event to its end, and kept at the end through the
// same path as a submission; each kind of bad input gets its own answer.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/input/keys.h"
#include "platform/recording/stream_format.h"
#include "server/http/http_server.h"
#include "server/live/live_games.h"
#include "server/live/live_replay.h"
#include "server/live/live_routes.h"
#include "server/replay_verifier.h"
#include "server/score_api.h"
#include "server/score_service.h"
#include "tests/server/raw_connection.h"
#include "tests/server/store_location.h"
#include "tests/support/forged_answers.h"
#include "tests/support/kept_games.h"

namespace {

using nlohmann::json;

constexpr int kTicksPerChunk = 22;
constexpr const char* kKeyHeader = "X-Quenk-Stream-Key";

// A kept game as a client streams it today: header, chunks of whole ticks, end.
struct Stream {
  std::string header;
  std::vector<std::string> chunks;
  std::string end;
};

Stream StreamOf(const std::string& name) {
  Recording recording;
  std::string reason;
  EXPECT_TRUE(DecodeRecording(KeptRecording(name), recording, reason)) << reason;
  recording.header.playedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  Stream stream;
  stream.header = EncodeStreamHeader(recording.header);
  AnswerReader reader(recording.answers);
  Answer answer{};
  std::string chunk;
  int ticks = 0;
  while (reader.Next(answer)) {
    AppendAnswer(chunk, answer);
    if (answer.kind == Answer::Kind::Pause && ++ticks % kTicksPerChunk == 0)
      stream.chunks.push_back(std::exchange(chunk, {}));
  }
  if (!chunk.empty()) stream.chunks.push_back(chunk);
  stream.end = EncodeStreamEnd({recording.header.pauses, recording.header.finalFingerprint});
  return stream;
}

std::string FromBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  out.resize(size_t(std::max(n, 0)));
  // EVP_DecodeBlock gives whole groups of three bytes: the padding's zeros go.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && !out.empty(); --i) out.pop_back();
  return out;
}

// The server in this process over a fresh SQLite store, with the real
// verifier, and live games replayed by the real server program's workers
// (or by none).
class LiveServer {
 public:
  explicit LiveServer(LiveOptions live)
      : location_(*StoreLocation::Make(StoreKind::Sqlite)),
        store_(OpenScoreStore(location_.where)),
        service_(*store_, MakeReplayVerifier(10.0), Options()),
        games_(service_, std::move(live)) {
    AddScoreRoutes(router_, service_);
    AddLiveRoutes(router_, games_, service_);
    server_ = std::make_unique<HttpServer>(router_, HttpLimits{});
    if (!server_->Listen("127.0.0.1", 0).empty()) throw std::runtime_error("cannot listen");
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~LiveServer() {
    server_->Stop();
    thread_.join();
  }
  static LiveOptions Proving() {
    LiveOptions options;
    options.workerCommand = {QUENK_SERVER, kLiveReplayFlag};
    return options;
  }
  httplib::Client Client() const { return httplib::Client("127.0.0.1", server_->port()); }
  int port() const { return server_->port(); }
  ScoreStore& store() { return *store_; }

 private:
  static ServiceOptions Options() {
    ServiceOptions options;
    options.gameVersion = ReplayGameVersion();
    options.rates = {1000, 1000, 1000, 1000};
    return options;
  }
  StoreLocation location_;
  std::unique_ptr<ScoreStore> store_;
  ScoreService service_;
  LiveGames games_;
  HttpRouter router_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
};

// A player's client: starts a game, sends its chunks and its end.
struct Player {
  explicit Player(httplib::Client connected) : client(std::move(connected)) {}
  httplib::Client client;
  std::string id, key;

  int Start(const std::string& header, const std::string& name = "Streamer") {
    const auto result = client.Post("/api/live?name=" + name, header, "application/octet-stream");
    if (!result) return -1;
    if (result->status == 201) {
      const json body = json::parse(result->body);
      id = body["id"];
      key = body["key"];
    }
    return result->status;
  }
  httplib::Result Chunk(int64_t seq, const std::string& bytes, const std::string& withKey = "") {
    return client.Post("/api/live/" + id + "/chunks?seq=" + std::to_string(seq),
                       {{kKeyHeader, withKey.empty() ? key : withKey}}, bytes,
                       "application/octet-stream");
  }
  httplib::Result End(const std::string& bytes) {
    return client.Post("/api/live/" + id + "/end", {{kKeyHeader, key}}, bytes,
                       "application/octet-stream");
  }
  json Info() { return json::parse(client.Get("/api/live/" + id)->body); }
};

// Each event's name and data (decoded, but a reason's).
std::vector<std::pair<std::string, std::string>> ParseEvents(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> events;
  std::istringstream lines(text);
  std::string line, name;
  while (std::getline(lines, line)) {
    if (line.starts_with("event: ")) name = line.substr(7);
    if (line.starts_with("data: "))
      events.emplace_back(name, name == "closed" ? line.substr(6) : FromBase64(line.substr(6)));
  }
  return events;
}

// A watcher following the events on a thread of its own, until they end.
class Watcher {
 public:
  Watcher(int port, const std::string& id) {
    thread_ = std::thread([this, port, id] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(std::chrono::seconds(30));
      const auto result =
          client.Get("/api/live/" + id + "/events", [this](const char* data, size_t size) {
            std::lock_guard lock(mutex_);
            text_.append(data, size);
            return true;
          });
      status_ = result ? result->status : -1;
    });
  }
  // Every event's name and decoded data, once the server ended the events.
  std::vector<std::pair<std::string, std::string>> Events() {
    thread_.join();
    return ParseEvents(text_);
  }
  int status() const { return status_; }

 private:
  std::mutex mutex_;
  std::string text_;
  std::atomic<int> status_{0};
  std::thread thread_;
};

TEST(LiveTest, AStreamedGameIsProvedFollowedAndKeptAsASubmission) {
  LiveServer server(LiveServer::Proving());
  const Stream stream = StreamOf("cleared_stage_1");
  ASSERT_GT(stream.chunks.size(), 5u);
  Player player(server.Client());
  ASSERT_EQ(player.Start(stream.header), 201);
  EXPECT_EQ(player.id.size(), 32u);
  EXPECT_EQ(player.key.size(), 43u);
  // One watcher from the start; one joining halfway gets every chunk too.
  Watcher early(server.port(), player.id);
  std::unique_ptr<Watcher> late;
  for (size_t seq = 0; seq < stream.chunks.size(); ++seq) {
    const auto sent = player.Chunk(int64_t(seq), stream.chunks[seq]);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200) << sent->body;
    EXPECT_EQ(json::parse(sent->body)["next"], seq + 1);
    if (seq == stream.chunks.size() / 2) late = std::make_unique<Watcher>(server.port(), player.id);
  }
  const json playing = json::parse(server.Client().Get("/api/live")->body)["games"];
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0]["id"], player.id);
  EXPECT_EQ(playing[0]["name"], "Streamer");
  EXPECT_GT(playing[0]["score"].get<int64_t>(), 0);  // the live replay's
  const auto ended = player.End(stream.end);
  ASSERT_TRUE(ended);
  ASSERT_EQ(ended->status, 201) << ended->body;
  EXPECT_EQ(json::parse(ended->body)["score"], KeptScore("cleared_stage_1"));
  EXPECT_TRUE(json::parse(ended->body).contains("secret"));  // it claimed the name, as runs do
  EXPECT_EQ(player.Info()["state"], "ended");
  EXPECT_TRUE(json::parse(server.Client().Get("/api/live")->body)["games"].empty());
  for (Watcher* watcher : {&early, late.get()}) {
    const auto events = watcher->Events();
    EXPECT_EQ(watcher->status(), 200);
    ASSERT_EQ(events.size(), stream.chunks.size() + 2);
    EXPECT_EQ(events.front(), std::make_pair(std::string("header"), stream.header));
    for (size_t seq = 0; seq < stream.chunks.size(); ++seq)
      EXPECT_EQ(events[seq + 1].second, stream.chunks[seq]) << seq;
    EXPECT_EQ(events.back(), std::make_pair(std::string("end"), stream.end));
  }
  // A watcher resuming after the last chunk but one gets the last and the end.
  const auto resumed =
      server.Client().Get("/api/live/" + player.id + "/events",
                          {{"Last-Event-ID", std::to_string(stream.chunks.size() - 2)}});
  ASSERT_TRUE(resumed);
  const auto rest = ParseEvents(resumed->body);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].second, stream.chunks.back());
  EXPECT_EQ(rest[1].first, "end");
  // The run kept is the whole recording's: sent again, it is already there.
  const auto board = server.store().Board("", 10, 0);
  ASSERT_EQ(board.size(), 1u);
  const auto recording = server.Client().Get("/api/runs/" + board[0].run.hash + "/recording")->body;
  const auto again =
      server.Client().Post("/api/runs?name=Again", recording, "application/octet-stream");
  EXPECT_EQ(again->status, 200) << again->body;
}

TEST(LiveTest, AChunkTheGameCouldNotHaveReadClosesTheGameAtItsTick) {
  LiveServer server(LiveServer::Proving());
  const Stream stream = StreamOf("time_over");
  Player player(server.Client());
  ASSERT_EQ(player.Start(stream.header), 201);
  const size_t forgedAt = 3;
  for (size_t seq = 0; seq < forgedAt; ++seq)
    ASSERT_EQ(player.Chunk(int64_t(seq), stream.chunks[seq])->status, 200);
  const std::string forged = WithForgedKey(stream.chunks[forgedAt]);
  ASSERT_FALSE(forged.empty());
  const auto refused = player.Chunk(int64_t(forgedAt), forged);
  ASSERT_EQ(refused->status, 422) << refused->body;
  EXPECT_NE(refused->body.find("at tick"), std::string::npos) << refused->body;
  const json info = player.Info();
  EXPECT_EQ(info["state"], "closed");
  EXPECT_NE(info["reason"].get<std::string>().find("at tick"), std::string::npos);
  EXPECT_EQ(player.Chunk(int64_t(forgedAt), stream.chunks[forgedAt])->status, 410);
  EXPECT_EQ(player.End(stream.end)->status, 410);
  EXPECT_TRUE(server.store().Board("", 10, 0).empty());
}

TEST(LiveTest, BadChunksAndStartsGetClearAnswers) {
  LiveOptions options;  // no live replay: the chunks' form alone is checked here
  options.streamsPerAddress = 2;
  LiveServer server(options);
  const Stream stream = StreamOf("quit");
  Player player(server.Client());
  ASSERT_EQ(player.Start(stream.header), 201);
  ASSERT_EQ(player.Chunk(0, stream.chunks[0])->status, 200);
  const std::string& next = stream.chunks[1];
  struct Case {
    const char* what;
    int64_t seq;
    std::string bytes;
    std::string key;
    int status;
  };
  const Case cases[] = {
      {"the same chunk again", 0, stream.chunks[0], "", 200},
      {"another chunk under a number taken", 0, next, "", 409},
      {"a chunk ahead", 2, stream.chunks[2], "", 409},
      {"another game's key", 1, next, std::string(43, 'A'), 403},
      {"over 64 KB", 1, std::string(kMaxChunkBytes + 1, '\x06'), "", 413},
  };
  for (const Case& c : cases) {
    const auto answer = player.Chunk(c.seq, c.bytes, c.key);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    if (c.status == 409) {
      EXPECT_EQ(json::parse(answer->body)["next"], 1) << c.what;
    }
  }
  // Cut inside a tick: refused, and the game closed for good.
  const auto cut = player.Chunk(1, next.substr(0, next.size() - 2));
  EXPECT_EQ(cut->status, 422) << cut->body;
  EXPECT_EQ(player.Chunk(1, next)->status, 410);
  EXPECT_EQ(player.Info()["state"], "closed");

  Player other(server.Client());
  EXPECT_EQ(other.Start("QNKS"), 400);
  EXPECT_EQ(other.Start(stream.header, ""), 400);
  // A second game under one name replaces the first.
  Player first(server.Client()), second(server.Client()), third(server.Client());
  ASSERT_EQ(first.Start(stream.header, "Twice"), 201);
  ASSERT_EQ(second.Start(stream.header, "Twice"), 201);
  EXPECT_EQ(first.Info()["state"], "closed");
  EXPECT_EQ(first.Info()["reason"], "replaced by a newer game");
  EXPECT_EQ(first.Chunk(0, stream.chunks[0])->status, 410);
  ASSERT_EQ(third.Start(stream.header, "Another"), 201);
  // Two games play from this address now: a third is one too many.
  EXPECT_EQ(Player(server.Client()).Start(stream.header, "Yet"), 429);
}

TEST(LiveTest, AServerFullOfGamesSaysSo) {
  LiveOptions options;
  options.games = 1;
  LiveServer server(options);
  const std::string header = StreamOf("quit").header;
  Player first(server.Client()), second(server.Client());
  ASSERT_EQ(first.Start(header, "One"), 201);
  EXPECT_EQ(second.Start(header, "Two"), 503);
  // A player starting again takes the place of the game it replaces.
  EXPECT_EQ(second.Start(header, "One"), 201);
}

TEST(LiveTest, AGameThatGoesQuietIsClosed) {
  LiveOptions options;
  options.idleLimit = std::chrono::seconds(1);
  LiveServer server(options);
  Player player(server.Client());
  ASSERT_EQ(player.Start(StreamOf("quit").header), 201);
  for (int i = 0; i < 100 && player.Info()["state"] == "playing"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(player.Info()["state"], "closed");
  EXPECT_NE(player.Info()["reason"].get<std::string>().find("no chunk"), std::string::npos);
}

// A watcher that never reads is dropped once its queue fills: every chunk
// is still taken from the player, and other watchers go on.
TEST(LiveTest, AWatcherThatNeverReadsIsDroppedAndThePlayerGoesOn) {
  LiveOptions options;
  options.watcherQueue = 32;
  options.watchersPerAddress = 2;
  LiveServer server(options);
  Player player(server.Client());
  ASSERT_EQ(player.Start(StreamOf("quit").header), 201);
  RawConnection stuck(server.port());
  stuck.Send("GET /api/live/" + player.id + "/events HTTP/1.1\r\nHost: test\r\n\r\n");
  Watcher reading(server.port(), player.id);
  for (int i = 0; i < 100 && player.Info()["watchers"] != 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(player.Info()["watchers"], 2);
  // A third watcher from the same address is past its limit.
  EXPECT_EQ(server.Client().Get("/api/live/" + player.id + "/events")->status, 429);
  std::string ticks;  // pauses alone: a chunk of the most bytes that reads
  while (ticks.size() + 2 <= kMaxChunkBytes) AppendAnswer(ticks, {Answer::Kind::Pause, 90, {}});
  int64_t seq = 0;
  for (; seq < 400 && player.Info()["watchers"] == 2; ++seq)
    ASSERT_EQ(player.Chunk(seq, ticks)->status, 200) << seq;
  EXPECT_EQ(player.Info()["watchers"], 1);
  ASSERT_EQ(player.Chunk(seq, ticks)->status, 200);
  player.client.Post("/api/live/" + player.id + "/end", {{kKeyHeader, player.key}},
                     EncodeStreamEnd({0, 0}), "application/octet-stream");
  EXPECT_EQ(reading.Events().size(), size_t(seq) + 3);  // header, chunks, closed
}

}  // namespace
