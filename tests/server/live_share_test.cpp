// Live games on two servers over one database: on PostgreSQL a game
// streamed to one server is listed by the other, and watchers there follow
// it from its header to its end, relayed through the database; with SQLite
// each server lists only its own games.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/recording/stream_format.h"
#include "server/live/server_events.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/server/store_location.h"

namespace {

using nlohmann::json;

constexpr int kChunks = 5;

class LiveShareTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    location_ = StoreLocation::Make(GetParam());
    if (!location_) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
    for (int i = 0; i < 2; ++i) {
      ports_[i] = FreePort();
      servers_[i] = std::make_unique<ServerProcess>(
          ports_[i], std::vector<std::string>{"--db", location_->where});
      ASSERT_TRUE(servers_[i]->running());
    }
  }
  httplib::Client Client(int i) const { return httplib::Client("127.0.0.1", ports_[i]); }

  std::optional<StoreLocation> location_;
  int ports_[2] = {};
  std::unique_ptr<ServerProcess> servers_[2];
};

// The events' names and data as one text, e.g. "header QNKS...\nchunk ...".
std::string Watch(httplib::Client client, const std::string& id) {
  client.set_read_timeout(std::chrono::seconds(30));
  std::string text;
  client.Get("/api/live/" + id + "/events", [&](const char* data, size_t size) {
    text.append(data, size);
    return true;
  });
  std::istringstream lines(text);
  std::string line, events;
  while (std::getline(lines, line)) {
    if (line.starts_with("event: ")) events += line.substr(7) + " ";
    if (line.starts_with("data: ")) events += line.substr(6) + "\n";
  }
  return events;
}

TEST_P(LiveShareTest, AGameIsWatchedOnEveryServerOfItsDatabase) {
  RecordingHeader header;
  header.gameVersion = kFakeGameVersion;
  header.fingerprintEvery = kFingerprintEvery;
  const std::string headerBytes = EncodeStreamHeader(header);
  const auto started =
      Client(0).Post("/api/live?name=Traveller", headerBytes, "application/octet-stream");
  ASSERT_EQ(started->status, 201) << started->body;
  const std::string id = json::parse(started->body)["id"];
  const std::string key = json::parse(started->body)["key"];
  const bool shared = GetParam() == StoreKind::Postgres;

  const json listed = json::parse(Client(1).Get("/api/live")->body)["games"];
  ASSERT_EQ(listed.size(), shared ? 1u : 0u);
  EXPECT_EQ(Client(1).Get("/api/live/" + id)->status, shared ? 200 : 404);
  if (!shared) return;
  EXPECT_EQ(listed[0]["name"], "Traveller");

  // Several watchers at once: the first makes the game's relay here while
  // the others may find it before its events have been read.
  constexpr int kWatchers = 8;
  std::string watched[kWatchers];
  std::vector<std::thread> watchers;
  for (std::string& text : watched) watchers.emplace_back([&] { text = Watch(Client(1), id); });
  std::string chunk;  // ticks alone
  for (int i = 0; i < 10; ++i) AppendAnswer(chunk, {Answer::Kind::Pause, 90, {}});
  std::string expected = "header " + Base64(headerBytes) + "\n";
  for (int seq = 0; seq < kChunks; ++seq) {
    const auto sent =
        Client(0).Post("/api/live/" + id + "/chunks?seq=" + std::to_string(seq),
                       {{"X-Quenk-Stream-Key", key}}, chunk, "application/octet-stream");
    ASSERT_EQ(sent->status, 200) << sent->body;
    expected += "chunk " + Base64(chunk) + "\n";
  }
  const std::string end = EncodeStreamEnd({10 * kChunks, 0});
  Client(0).Post("/api/live/" + id + "/end", {{"X-Quenk-Stream-Key", key}}, end,
                 "application/octet-stream");
  expected += "end " + Base64(end) + "\n";
  for (std::thread& watcher : watchers) watcher.join();
  for (const std::string& text : watched) EXPECT_EQ(text, expected);
  EXPECT_EQ(json::parse(Client(1).Get("/api/live/" + id)->body)["state"], "ended");
  EXPECT_TRUE(json::parse(Client(1).Get("/api/live")->body)["games"].empty());
  // A watcher joining there after the end still gets the whole game.
  EXPECT_EQ(Watch(Client(1), id), expected);
}

INSTANTIATE_TEST_SUITE_P(Stores, LiveShareTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

}  // namespace
