// quenk-server as a program: what it refuses at start, and what it takes
// from a client as it comes (curl's form-encoded upload).
#include <gtest/gtest.h>
#include <httplib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/server/store_location.h"

namespace {

constexpr auto kEndWithin = std::chrono::seconds(30);  // a hang guard

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ServerProgramTest, ASecondServerOnATakenPortExitsSayingSo) {
  const auto first = StoreLocation::Make(StoreKind::Sqlite);
  const auto second = StoreLocation::Make(StoreKind::Sqlite);
  ASSERT_TRUE(first && second);
  const int port = FreePort();
  ServerProcess running(port, {"--db", first->where});
  ASSERT_TRUE(running.running());
  const ServerEnd end = RunServerToEnd(
      With({"--port", std::to_string(port), "--db", second->where}, AsTestUser()), kEndWithin);
  EXPECT_EQ(end.status, 1) << "a second server listened on a taken port";
  EXPECT_NE(end.errors.find("cannot listen on 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << end.errors;
  httplib::Client http("127.0.0.1", port);
  const auto health = http.Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// The server's verifier workers hold nothing of its own but their pipes:
// no socket (a worker holding the listening one kept the port after the
// server was killed, so a server started again in its place could not listen).
TEST(ServerProgramTest, ItsWorkersHoldNoSocketOfTheServers) {
  const auto store = StoreLocation::Make(StoreKind::Sqlite);
  ASSERT_TRUE(store);
  ServerProcess server(FreePort(), {"--db", store->where, "--verifiers", "2"});
  ASSERT_TRUE(server.running());
  std::ifstream children("/proc/" + std::to_string(server.pid()) + "/task/" +
                         std::to_string(server.pid()) + "/children");
  int workers = 0;
  for (pid_t child; children >> child; ++workers) {
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
      std::error_code error;
      const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      EXPECT_FALSE(target.starts_with("socket:")) << "worker " << child << " holds " << target;
    }
  }
  EXPECT_EQ(workers, 2);
}

TEST(ServerProgramTest, AsRootItNeedsAUserAndRunsAsThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto store = StoreLocation::Make(StoreKind::Sqlite);
  ASSERT_TRUE(store);
  const ServerEnd refused =
      RunServerToEnd({"--port", std::to_string(FreePort()), "--db", store->where}, kEndWithin);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("--user"), std::string::npos) << refused.errors;
  EXPECT_FALSE(std::filesystem::exists(store->where)) << "the store was opened as root";

  const int port = FreePort();
  ServerProcess server(port, {"--db", store->where});  // with --user as root
  ASSERT_TRUE(server.running());
  std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
  std::string line, uids;
  while (std::getline(status, line))
    if (line.starts_with("Uid:")) uids = line;
  const passwd* user = getpwnam(kTestServerUser);
  ASSERT_TRUE(user);
  const std::string id = std::to_string(user->pw_uid);
  EXPECT_EQ(uids, "Uid:\t" + id + "\t" + id + "\t" + id + "\t" + id);
  httplib::Client http("127.0.0.1", port);
  const auto added = http.Post("/api/runs?name=Ann", FakeRecording(10), "application/octet-stream");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->status, 201);
  struct stat file {};
  ASSERT_EQ(stat(store->where.c_str(), &file), 0);
  EXPECT_EQ(file.st_uid, user->pw_uid) << "the store does not belong to the server's user";
}

// curl --data-binary sends a form's content type; the body is the recording
// all the same, byte for byte (no form decoding of '+', '%' or '&').
TEST(ServerProgramTest, ARecordingSentAsAFormIsTakenWhole) {
  const auto store = StoreLocation::Make(StoreKind::Sqlite);
  ASSERT_TRUE(store);
  const int port = FreePort();
  ServerProcess server(port, {"--db", store->where});
  ASSERT_TRUE(server.running());
  std::string recording = FakeRecording(42) + " pad=";
  while (recording.size() < 20 * 1024) recording += "a+b%26c&d";
  httplib::Client http("127.0.0.1", port);
  const auto added =
      http.Post("/api/runs?name=Curl", recording, "application/x-www-form-urlencoded");
  ASSERT_TRUE(added);
  ASSERT_EQ(added->status, 201) << added->body;
  const std::string id = nlohmann::json::parse(added->body)["id"];
  const auto stored = http.Get("/api/runs/" + id + "/recording");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, recording);
}

// One line a request and one a refusal, for an operator; never what a
// recording holds, a header's value or the query.
TEST(ServerProgramTest, TheLogTellsEachRequestAndRefusalWithoutSecrets) {
  const auto store = StoreLocation::Make(StoreKind::Sqlite);
  ASSERT_TRUE(store);
  const std::string log = store->folder + "/server.log";
  const int port = FreePort();
  ServerProcess server(port, {"--db", store->where}, log);
  ASSERT_TRUE(server.running());
  httplib::Client http("127.0.0.1", port);
  const httplib::Headers secret = {{"X-Quenk-Secret", "hunter2-secret"}};
  const auto added =
      http.Post("/api/runs?name=QueryName", secret, FakeRecording(7) + " mark=recording-marker",
                "application/octet-stream");
  ASSERT_TRUE(added);
  ASSERT_EQ(added->status, 201);
  const auto refused =
      http.Post("/api/runs?name=Ann", secret, "not-a-recording-marker", "application/octet-stream");
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->status, 422);
  server.Kill(SIGTERM);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const char* line :
       {"127.0.0.1 POST /api/runs 201 ", "127.0.0.1 POST /api/runs 422 ", "refused 127.0.0.1: "})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;
  for (const char* secretText : {"hunter2", "marker", "QueryName"})
    EXPECT_EQ(text.find(secretText), std::string::npos) << secretText << " logged:\n" << text;
}

}  // namespace
