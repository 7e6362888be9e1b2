// The API and the pages over real HTTP on 127.0.0.1, served in this process
// with the stand-in verifier and a SQLite store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/run_hash.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/local_server.h"

namespace {

using nlohmann::json;

constexpr size_t kMaxRecording = LocalServer::kMaxRecording;

class ApiTest : public testing::Test {
 protected:
  ApiTest() {
    std::ofstream(server_.folder() + "/index.html") << "<html><body>the game</body></html>";
  }

  httplib::Result Submit(const std::string& recording, const std::string& name) {
    return server_.Submit(recording, name);
  }
  httplib::Result Get(const std::string& path) { return server_.client().Get(path); }
  json Board(const std::string& query = "") { return json::parse(Get("/api/board" + query)->body); }

  LocalServer server_{FakeVerify, kFakeGameVersion};
};

TEST_F(ApiTest, ASubmittedRunIsRankedShownAndWatchable) {
  ASSERT_EQ(Submit(FakeRecording(200), "Ann")->status, 201);
  const auto added = Submit(FakeRecording(500, "", 1), "Zoë");
  ASSERT_EQ(added->status, 201);
  const json run = json::parse(added->body);
  EXPECT_EQ(run["rank"], 1);
  EXPECT_EQ(run["score"], 500);
  EXPECT_EQ(run["name"], "Zoë");
  EXPECT_EQ(run["added"], true);
  EXPECT_EQ(run["id"], RunHash(FakeRecording(500, "", 1)));

  const json board = Board();
  ASSERT_EQ(board["entries"].size(), 2u);
  EXPECT_EQ(board["entries"][0]["name"], "Zoë");
  EXPECT_EQ(board["entries"][1]["rank"], 2);
  const std::string id = run["id"];
  EXPECT_EQ(json::parse(Get("/api/runs/" + id)->body)["rank"], 1);
  const auto recording = Get("/api/runs/" + id + "/recording");
  EXPECT_EQ(recording->status, 200);
  EXPECT_EQ(recording->body, FakeRecording(500, "", 1));
}

TEST_F(ApiTest, TheSameRunTwiceCountsOnce) {
  ASSERT_EQ(Submit(FakeRecording(200), "Ann")->status, 201);
  const auto again = Submit(FakeRecording(200), "Bob");
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(json::parse(again->body)["added"], false);
  EXPECT_EQ(json::parse(again->body)["name"], "Ann");
  EXPECT_EQ(Board()["entries"].size(), 1u);
}

TEST_F(ApiTest, DailyTablesAreKeptApartAndTheirDaysListed) {
  const std::string today = json::parse(Get("/api/days")->body)["today"];
  ASSERT_EQ(Submit(FakeRecording(10, today), "Ann")->status, 201);
  ASSERT_EQ(Submit(FakeRecording(20), "Bob")->status, 201);
  const json daily = Board("?day=" + today);
  ASSERT_EQ(daily["entries"].size(), 1u);
  EXPECT_EQ(daily["entries"][0]["name"], "Ann");
  EXPECT_EQ(Board()["entries"].size(), 1u);
  EXPECT_EQ(json::parse(Get("/api/days")->body)["days"], json::array({today}));
}

TEST_F(ApiTest, BadInputGetsAClearErrorAndChangesNothing) {
  struct Case {
    const char* what;
    std::string path, body;
    int status;
  } cases[] = {
      {"no name", "/api/runs", FakeRecording(1), 400},
      {"empty name", "/api/runs?name=", FakeRecording(1), 400},
      {"markup", "/api/runs?name=%3Cb%3E", FakeRecording(1), 400},
      {"control", "/api/runs?name=a%0Ab", FakeRecording(1), 400},
      {"too long", "/api/runs?name=" + std::string(25, 'x'), FakeRecording(1), 400},
      {"too large", "/api/runs?name=Ann", std::string(kMaxRecording + 1, 'x'), 413},
      {"far too large", "/api/runs?name=Ann", std::string(kMaxRecording * 10, 'x'), 413},
      {"not a recording", "/api/runs?name=Ann", "GIF89a", 422},
      {"empty recording", "/api/runs?name=Ann", "", 422},
      {"other version", "/api/runs?name=Ann", FakeRecording(1, "", 0, "9.9"), 422},
  };
  for (const Case& c : cases) {
    const auto result = server_.client().Post(c.path, c.body, "application/octet-stream");
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, c.status) << c.what;
    EXPECT_FALSE(json::parse(result->body)["error"].get<std::string>().empty()) << c.what;
  }
  EXPECT_TRUE(Board()["entries"].empty());
  EXPECT_TRUE(json::parse(Get("/api/days")->body)["days"].empty());
}

TEST_F(ApiTest, BadQueriesAreRefusedAndUnknownRunsNotFound) {
  const std::pair<std::string, int> cases[] = {
      {"/api/board?day=yesterday", 400},
      {"/api/board?day=2026-13-01", 400},
      {"/api/board?limit=0", 400},
      {"/api/board?limit=101", 400},
      {"/api/board?limit=5x", 400},
      {"/api/board?offset=-1", 400},
      {"/api/runs/" + std::string(64, 'a'), 404},
      {"/api/runs/" + std::string(64, 'a') + "/recording", 404},
      {"/api/runs/..%2F..%2Fetc%2Fpasswd", 404},
      {"/api/nothing", 404},
  };
  for (const auto& [path, status] : cases) EXPECT_EQ(Get(path)->status, status) << path;
  EXPECT_EQ(Get("/api/health")->status, 200);
}

TEST_F(ApiTest, ServesTheLeaderboardAndTheWebVersionWithItsSubmission) {
  const auto page = Get("/scores/");
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("/scores/board.js"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_EQ(Get("/scores/board.js")->status, 200);
  EXPECT_EQ(Get("/scores")->status, 302);
  for (const char* path : {"/", "/index.html"}) {
    const auto game = Get(path);
    ASSERT_EQ(game->status, 200) << path;
    EXPECT_EQ(game->body,
              "<html><body>the game<script src=\"/scores/submit.js\"></script>\n</body></html>");
  }
}

TEST_F(ApiTest, ADeletedStoreFileMakesHealthAndSubmissionsAnswer503) {
  ASSERT_EQ(Get("/api/health")->status, 200);
  std::filesystem::remove(server_.folder() + "/scores.sqlite");
  const auto health = Get("/api/health");
  EXPECT_EQ(health->status, 503);
  EXPECT_NE(json::parse(health->body).value("reason", "").find("scores.sqlite"), std::string::npos)
      << health->body;
  EXPECT_EQ(Submit(FakeRecording(40), "Ann")->status, 503);
}

}  // namespace
