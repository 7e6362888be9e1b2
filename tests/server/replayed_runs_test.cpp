// Real recordings (made by the test player, kept in tests/replays) through
// the real verifier and the API: the score kept is the score the replay
// reaches, and a damaged recording is refused and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/recording/recording_format.h"
#include "server/replay_verifier.h"
#include "tests/server/local_server.h"
#include "tests/support/kept_games.h"

namespace {

// A kept recording (format 1, which does not say when it was played) as the
// same game played `ago` seconds before now, with its clock started `shift`
// seconds later: what the writer writes today.
std::string PlayedNow(const std::string& kept, int64_t ago = 0, int64_t shift = 0) {
  Recording recording;
  std::string reason;
  EXPECT_TRUE(DecodeRecording(kept, recording, reason)) << reason;
  recording.header.formatVersion = kRecordingFormatVersion;
  recording.header.playedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() -
                              ago;
  recording.header.clockStart += shift;
  recording.header.carried.back() += static_cast<int32_t>(shift);  // the clock's last second
  return EncodeRecording(recording);
}

std::string Kept(const char* name) {
  return KeptRecording(name);
}

class ReplayedRunsTest : public testing::Test {
 protected:
  LocalServer server_{MakeReplayVerifier(10.0), ReplayGameVersion()};
};

TEST_F(ReplayedRunsTest, EachRecordingIsRankedAtTheScoreItsReplayReaches) {
  for (const char* name : {"cleared_stage_1", "time_over", "quit"}) {
    const std::string recording = PlayedNow(Kept(name));
    ASSERT_FALSE(recording.empty()) << name;
    const auto result = server_.Submit(recording, "Tester");
    ASSERT_TRUE(result) << name;
    ASSERT_EQ(result->status, 201) << name << ": " << result->body;
    const auto run = nlohmann::json::parse(result->body);
    EXPECT_EQ(run["score"], KeptScore(name)) << name;
    EXPECT_EQ(run["day"], "") << name;
    EXPECT_EQ(server_.Submit(recording, "Again")->status, 200) << name;
  }
  const auto board = server_.store().Board("", 10, 0);
  ASSERT_EQ(board.size(), 3u);
  EXPECT_GE(board[0].run.score, board[1].run.score);
  EXPECT_GE(board[1].run.score, board[2].run.score);
}

// The same game in other bytes (played a minute later by its header, its
// clock started a second later) is the run already kept, under its first name.
TEST_F(ReplayedRunsTest, OneGameIsOneEntryUnderItsFirstName) {
  const auto first = server_.Submit(PlayedNow(Kept("cleared_stage_1")), "Owner");
  ASSERT_EQ(first->status, 201) << first->body;
  const auto again = server_.Submit(PlayedNow(Kept("cleared_stage_1"), 60, 1), "Thief");
  ASSERT_EQ(again->status, 200) << again->body;
  EXPECT_EQ(nlohmann::json::parse(again->body)["name"], "Owner");
  EXPECT_EQ(server_.store().Board("", 10, 0).size(), 1u);
}

// A recording that does not say when it was played, or says long ago.
TEST_F(ReplayedRunsTest, AGameOfNoKnownOrLongPastTimeIsRefused) {
  for (const std::string& recording :
       {Kept("time_over"), PlayedNow(Kept("time_over"), 30 * 86400)}) {
    const auto result = server_.Submit(recording, "Late");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 422) << result->body;
    EXPECT_NE(result->body.find("played"), std::string::npos) << result->body;
  }
  EXPECT_TRUE(server_.store().Board("", 10, 0).empty());
}

TEST_F(ReplayedRunsTest, ADamagedRecordingIsRefusedWithItsReason) {
  const std::string recording = PlayedNow(Kept("cleared_stage_1"));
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
