// The API and the pages over real HTTP on 127.0.0.1, served in this process
// with the stand-in verifier and a SQLite store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "server/run_hash.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/local_server.h"
#include "tests/server/raw_connection.h"

namespace {

using nlohmann::json;

constexpr size_t kMaxRecording = LocalServer::kMaxRecording;
constexpr auto kAnswerWithin = std::chrono::seconds(10);  // a hang guard

// One request over a fresh connection, sent exactly as written.
std::optional<RawAnswer> Raw(int port, const std::string& request) {
  RawConnection connection(port);
  if (!connection.Send(request)) return std::nullopt;
  return connection.Read(kAnswerWithin);
}

// The path goes into the request line untouched, so escapes such as %2F and dot segments reach the
// server exactly as a test spells them. It must hold no space or line break, which would end it
// early.
std::string RawGet(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
}

// gtest builds a new fixture for each test, so each one has its own server and begins with empty
// tables; no test may count on runs sent by another.
class ApiTest : public testing::Test {
 protected:
  ApiTest() {
    // Members are initialized before this body runs, so server_ already has its folder here. The
    // exact text matters: a later test compares the served page with it in full.
    std::ofstream(server_.folder() + "/index.html") << "<html><body>the game</body></html>";
  }

  // For tests that are not about secrets: several runs under one name are accepted through here,
  // whereas SubmitWith leaves the secret to the caller.
  httplib::Result Submit(const std::string& recording, const std::string& name) {
    return server_.Submit(recording, name);
  }
  httplib::Result Get(const std::string& path) { return server_.client().Get(path); }
  // The query brings its own '?'; without one this reads the all-time table.
  json Board(const std::string& query = "") { return json::parse(Get("/api/board" + query)->body); }

  LocalServer server_{FakeVerify, kFakeGameVersion};
};

TEST_F(ApiTest, ASubmittedRunIsRankedShownAndWatchable) {
  ASSERT_EQ(Submit(FakeRecording(200), "Ann")->status, 201);
  // Sent second but scoring higher, so rank 1 below must come from the score and not from the
  // order of arrival.
  const auto added = Submit(FakeRecording(500, "", 1), "Zoë");
  ASSERT_EQ(added->status, 201);
  const json run = json::parse(added->body);
  EXPECT_EQ(run["rank"], 1);
  EXPECT_EQ(run["score"], 500);
  EXPECT_EQ(run["name"], "Zoë");
  EXPECT_EQ(run["added"], true);
  // The id is the hash of the recording's bytes. Building the recording again works because the
  // same arguments give the same bytes.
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
  // The bytes alone decide whether a run is new. Another name does not make it one: the answer is
  // 200 instead of 201 and shows the run as first kept, under Ann.
  const auto again = Submit(FakeRecording(200), "Bob");
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(json::parse(again->body)["added"], false);
  EXPECT_EQ(json::parse(again->body)["name"], "Ann");
  EXPECT_EQ(Board()["entries"].size(), 1u);
}

// Tables are kept between reads: a read just after a run was kept must
// still show it.
TEST_F(ApiTest, ATableReadShowsEveryRunKeptBeforeIt) {
  for (int runs = 1; runs <= 3; ++runs) {
    // This read gives the server a table to keep, which the next submission must put out of date.
    // Without it, a server that goes on showing old tables could pass.
    EXPECT_EQ(Board()["entries"].size(), size_t(runs - 1));
    ASSERT_EQ(Submit(FakeRecording(100 * runs, "", runs), "Ann")->status, 201);
    EXPECT_EQ(Board("?limit=20")["entries"].size(), size_t(runs));
    // Each run beats the ones before it, so the newest must come first: in the third round the
    // table grows from 2 to 3 entries and is led by 300.
    EXPECT_EQ(Board()["entries"][0]["score"], 100 * runs);
  }
}

TEST_F(ApiTest, DailyTablesAreKeptApartAndTheirDaysListed) {
  // The day is asked of the server, so the test agrees with it whatever the local time zone.
  const std::string today = json::parse(Get("/api/days")->body)["today"];
  ASSERT_EQ(Submit(FakeRecording(10, today), "Ann")->status, 201);
  ASSERT_EQ(Submit(FakeRecording(20), "Bob")->status, 201);
  const json daily = Board("?day=" + today);
  ASSERT_EQ(daily["entries"].size(), 1u);
  EXPECT_EQ(daily["entries"][0]["name"], "Ann");
  // Only Bob's run is here: a daily run does not enter the all-time table.
  EXPECT_EQ(Board()["entries"].size(), 1u);
  EXPECT_EQ(json::parse(Get("/api/days")->body)["days"], json::array({today}));
}

TEST_F(ApiTest, BadInputGetsAClearErrorAndChangesNothing) {
  // The name cases carry an ordinary recording and the later ones a good name, so each request has
  // a single reason to be refused.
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
    // Posted directly, as Submit takes a name and could not leave it out of the path.
    const auto result = server_.client().Post(c.path, c.body, "application/octet-stream");
    // Even a body ten times the limit must get an answer, not just a dropped connection.
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, c.status) << c.what;
    EXPECT_FALSE(json::parse(result->body)["error"].get<std::string>().empty()) << c.what;
  }
  EXPECT_TRUE(Board()["entries"].empty());
  EXPECT_TRUE(json::parse(Get("/api/days")->body)["days"].empty());
}

TEST_F(ApiTest, BadQueriesAreRefusedAndUnknownRunsNotFound) {
  // The limits 0 and 101 are refused while 20 is accepted in another test, and "5x" must be
  // refused as a whole, not read as 5.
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

TEST_F(ApiTest, TheAnswerThatClaimsANameHoldsItsSecretAndOnlyThatSecretSendsUnderIt) {
  const auto first = server_.SubmitWith(FakeRecording(10, "", 1), "Ann", "");
  ASSERT_EQ(first->status, 201);
  const json claimed = json::parse(first->body);
  // A missing secret becomes empty text here, so the check below fails and prints the answer
  // instead of throwing. The pattern must match the whole text, so any other length fails too.
  const std::string secret = claimed.value("secret", "");
  EXPECT_TRUE(std::regex_match(secret, std::regex("[A-Za-z0-9_-]{43}"))) << first->body;

  // The three recordings differ, so this refusal comes from the name and cannot be the answer to a
  // repeated run.
  const auto stranger = server_.SubmitWith(FakeRecording(20, "", 2), "Ann", "");
  EXPECT_EQ(stranger->status, 403);
  EXPECT_NE(json::parse(stranger->body)["error"].get<std::string>().find("another player"),
            std::string::npos);
  const auto owner = server_.SubmitWith(FakeRecording(30, "", 3), "Ann", secret);
  EXPECT_EQ(owner->status, 201);
  // The secret is handed out once, in the answer that claims the name; later answers leave it out.
  EXPECT_FALSE(json::parse(owner->body).contains("secret"));
  // The runs of 10 and 30 are kept; the refused 20 left no entry.
  EXPECT_EQ(Board()["entries"].size(), 2u);
}

TEST_F(ApiTest, APlayersPageShowsTheirBestsAndLastRunsAndNamesAreFoundByTheirStart) {
  const std::string today = json::parse(Get("/api/days")->body)["today"];
  ASSERT_EQ(Submit(FakeRecording(10, "", 1), "Ann")->status, 201);
  ASSERT_EQ(Submit(FakeRecording(30, "", 2), "Ann")->status, 201);
  ASSERT_EQ(Submit(FakeRecording(5, today, 3), "Ann")->status, 201);
  ASSERT_EQ(Submit(FakeRecording(50, "", 4), "Annika")->status, 201);

  // Full-width letters read as the claimed name.
  const auto page = Get("/api/player?name=%EF%BC%A1nn");
  ASSERT_EQ(page->status, 200);
  const json ann = json::parse(page->body);
  EXPECT_EQ(ann["name"], "Ann");
  EXPECT_EQ(ann["claimed"], true);
  EXPECT_EQ(ann["allTime"]["score"], 30);
  // Annika's 50 stands above Ann's 30. Had Ann's daily run counted here, nothing would change, so
  // the days are checked on their own below.
  EXPECT_EQ(ann["allTime"]["rank"], 2);
  ASSERT_EQ(ann["days"].size(), 1u);
  EXPECT_EQ(ann["days"][0]["day"], today);
  ASSERT_EQ(ann["last"].size(), 3u);
  // The last runs mix all-time and daily ones, newest first: 5 was the last that Ann sent.
  EXPECT_EQ(ann["last"][0]["score"], 5);
  EXPECT_EQ(Get("/api/player?name=Nobody")->status, 404);

  const auto names = [&](const std::string& query) {
    return json::parse(Get("/api/players?" + query)->body)["names"];
  };
  EXPECT_EQ(names("prefix=an"), json::array({"Ann", "Annika"}));
  EXPECT_EQ(names("prefix=ANNI"), json::array({"Annika"}));
  EXPECT_EQ(names("prefix=an&limit=1").size(), 1u);
  // A prefix nobody has is an empty list, not an error, unlike the 404 for an unknown player
  // above.
  EXPECT_EQ(names("prefix=b"), json::array());
  // The byte %FF can never occur in valid UTF-8, so that prefix is refused and not searched for.
  for (const char* bad : {"prefix=an&limit=0", "prefix=an&limit=51", "prefix=%FF"})
    EXPECT_EQ(Get(std::string("/api/players?") + bad)->status, 400) << bad;

  // The page is answered for whatever name follows, even "Zoë <b>", which nobody here has claimed,
  // or none at all; a 404 for an unknown player comes from the API alone.
  for (const char* path : {"/players/Ann", "/players/Zo%C3%AB%20%3Cb%3E", "/players/"}) {
    const auto html = Get(path);
    ASSERT_EQ(html->status, 200) << path;
    EXPECT_NE(html->body.find("/scores/player.js"), std::string::npos) << path;
    EXPECT_NE(html->get_header_value("Content-Security-Policy").find("script-src 'self'"),
              std::string::npos);
  }
}

// The web version is served byte for byte as built (its service worker
// checks each file's hash); its page loads the submission panel itself.
TEST_F(ApiTest, ServesTheLeaderboardAndTheWebVersionAsBuilt) {
  const auto page = Get("/scores/");
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("/scores/board.js"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_EQ(Get("/scores/board.js")->status, 200);
  // The client must not follow redirects, or the 302 would be hidden behind the page it leads to.
  EXPECT_EQ(Get("/scores")->status, 302);
  for (const char* path : {"/", "/index.html"}) {
    const auto game = Get(path);
    ASSERT_EQ(game->status, 200) << path;
    // The whole body is compared, so even one added script tag would fail.
    EXPECT_EQ(game->body, "<html><body>the game</body></html>");
  }
}

// Only regular files beneath the site folder, reached without a symbolic
// link: nothing a link or a crafted path names outside it is served.
TEST_F(ApiTest, ServesOnlyRegularFilesBeneathTheSite) {
  const std::string site = server_.folder();
  std::filesystem::create_directory(site + "/a");
  std::ofstream(site + "/a/b.txt") << "inside";
  std::ofstream(site + "/a.txt") << "plain text";
  std::filesystem::create_symlink("/etc/passwd", site + "/passwd");
  std::filesystem::create_directory_symlink("..", site + "/up");
  // This link stays inside the site and leads to a file that is itself served, so its 404 shows
  // that links are refused wherever they point.
  std::filesystem::create_symlink("a/b.txt", site + "/link.txt");
  // Opening a pipe for reading normally blocks until a writer comes. A server that did so would
  // give no answer within kAnswerWithin.
  ASSERT_EQ(mkfifo((site + "/pipe").c_str(), 0644), 0);
  // Leaves the site through the link to its parent and comes back to a.txt, which is served under
  // its own path. The file exists, so only the link on the way can explain the 404.
  const std::string throughUp = "/up/" + std::filesystem::path(site).filename().string() + "/a.txt";
  // Escaped separators are refused even where the plain path works: "/a/b.txt" is served and
  // "/a%2Fb.txt" is not. In "/a.txt%00.html" the escape is a zero byte, at which a C file call
  // would stop and open a.txt.
  const std::pair<std::string, int> cases[] = {
      {throughUp, 404},
      {"/a/b.txt", 200},
      {"/a.txt", 200},
      {"/passwd", 404},
      {"/up/etc/passwd", 404},
      {"/link.txt", 404},
      {"/pipe", 404},
      {"/a", 404},
      {"/a/../a.txt", 404},
      {"/a.txt%00.html", 404},
      {"/a%2Fb.txt", 404},
      {"/a%2fb.txt", 404},
      {"/a%5Cb.txt", 404},
      {"/..%2Fetc%2Fpasswd", 404},
      {"/%2E%2E/etc/passwd", 404},
  };
  for (const auto& [path, status] : cases) {
    // Sent raw, because a client library may tidy dot segments or escapes before the server sees
    // them.
    const auto answer = Raw(server_.port(), RawGet(path));
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, status) << path;
    // Looks for the text that begins the root entry in /etc/passwd, so leaked content is noticed
    // whatever the status.
    EXPECT_EQ(answer->body.find("root:"), std::string::npos) << path;
  }
  const auto text = Get("/a.txt");
  EXPECT_EQ(text->body, "plain text");
  EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(ApiTest, EveryKindOfAnswerCarriesTheSecurityHeaders) {
  std::string manyFields;
  // Enough fields for the server to refuse the request for its header, before any route is chosen.
  for (int i = 0; i < 150; ++i) manyFields += "X-" + std::to_string(i) + ": 1\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"the API", RawGet("/api/health")},
      {"an API error", RawGet("/api/nothing")},
      {"a refused method", "DELETE /api/board HTTP/1.1\r\nHost: test\r\n\r\n"},
      {"the leaderboard", RawGet("/scores/")},
      {"a redirect", RawGet("/scores")},
      {"the web version", RawGet("/index.html")},
      {"a missing file", RawGet("/missing.js")},
      {"a refused header", "GET / HTTP/1.1\r\n" + manyFields + "\r\n"},
      {"a malformed request", "HELLO\r\n\r\n"},
  };
  // Only the headers are checked, not the status, so answers to requests that never reach a route
  // are held to the same rule as pages and API results.
  for (const auto& [what, request] : cases) {
    const auto answer = Raw(server_.port(), request);
    ASSERT_TRUE(answer) << what;
    EXPECT_EQ(answer->Header("X-Content-Type-Options"), "nosniff") << what;
    EXPECT_NE(answer->Header("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos)
        << what;
    EXPECT_EQ(answer->Header("Referrer-Policy"), "no-referrer") << what;
  }
}

TEST_F(ApiTest, ADeletedStoreFileMakesHealthAndSubmissionsAnswer503) {
  // Shows that the store worked first, so the 503 below can be put down to the removal.
  ASSERT_EQ(Get("/api/health")->status, 200);
  // On POSIX systems a file that is open lives on after its name is removed, and writes to it
  // still succeed. The server therefore has to notice the missing path itself, or it would accept
  // runs into a file nobody can open again.
  std::filesystem::remove(server_.folder() + "/scores.sqlite");
  const auto health = Get("/api/health");
  EXPECT_EQ(health->status, 503);
  EXPECT_NE(json::parse(health->body).value("reason", "").find("scores.sqlite"), std::string::npos)
      << health->body;
  EXPECT_EQ(Submit(FakeRecording(40), "Ann")->status, 503);
}

}  // namespace
