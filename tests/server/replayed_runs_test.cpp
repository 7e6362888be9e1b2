// Real recordings (made by the test player, kept in tests/replays) through
// the real verifier and the API: the score kept is the score the replay
// reaches, and a damaged recording is refused and changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/replay_verifier.h"
#include "tests/server/local_server.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The score the game showed at the end, from the .outcome beside it.
int64_t OutcomeScore(const std::string& name) {
  std::ifstream in(std::string(QUENK_REPLAY_DIR) + "/" + name + ".outcome");
  std::string word;
  int64_t score = -1;
  in >> word >> score;
  return word == "score" ? score : -1;
}

class ReplayedRunsTest : public testing::Test {
 protected:
  LocalServer server_{MakeReplayVerifier(10.0), ReplayGameVersion()};
};

TEST_F(ReplayedRunsTest, EachRecordingIsRankedAtTheScoreItsReplayReaches) {
  for (const char* name : {"cleared_stage_1", "time_over", "quit"}) {
    const std::string recording = ReadFile(std::string(QUENK_REPLAY_DIR) + "/" + name + ".qrec");
    ASSERT_FALSE(recording.empty()) << name;
    const auto result = server_.Submit(recording, "Tester");
    ASSERT_TRUE(result) << name;
    ASSERT_EQ(result->status, 201) << name << ": " << result->body;
    const auto run = nlohmann::json::parse(result->body);
    EXPECT_EQ(run["score"], OutcomeScore(name)) << name;
    EXPECT_EQ(run["day"], "") << name;
    EXPECT_EQ(server_.Submit(recording, "Again")->status, 200) << name;
  }
  const auto board = server_.store().Board("", 10, 0);
  ASSERT_EQ(board.size(), 3u);
  EXPECT_GE(board[0].run.score, board[1].run.score);
  EXPECT_GE(board[1].run.score, board[2].run.score);
}

TEST_F(ReplayedRunsTest, ADamagedRecordingIsRefusedWithItsReason) {
  const std::string recording = ReadFile(std::string(QUENK_REPLAY_DIR) + "/cleared_stage_1.qrec");
  std::vector<std::string> damaged = {recording.substr(0, recording.size() / 2),
                                      recording.substr(0, recording.size() - 1), recording + "x"};
  for (size_t at : {size_t{4}, recording.size() / 2, recording.size() - 2}) {
    std::string altered = recording;
    altered[at] = static_cast<char>(altered[at] ^ 0x20);
    damaged.push_back(altered);
  }
  for (const std::string& bytes : damaged) {
    const auto result = server_.Submit(bytes, "Forger");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 422) << result->body;
    EXPECT_FALSE(nlohmann::json::parse(result->body)["error"].get<std::string>().empty());
  }
  EXPECT_TRUE(server_.store().Board("", 10, 0).empty());
}

}  // namespace
