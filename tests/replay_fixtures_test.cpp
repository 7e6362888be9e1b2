// The recorded runs under tests/replays play back to the same screens, tick
// for tick, and end with the screen and the scores they were recorded with.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/replay.h"
#include "tests/support/replay_run.h"
#include "tests/support/temp_directory.h"

namespace {

class ReplayFixture : public ::testing::TestWithParam<const char*> {
 protected:
  static std::string Path(const char* name, const char* extension) {
    return std::string(QUENK_REPLAY_DIR) + "/" + name + extension;
  }
};

TEST_P(ReplayFixture, PlaysBackTickForTick) {
  Replay recorded;
  std::string error;
  ASSERT_TRUE(ParseReplay(ReadWholeFile(Path(GetParam(), ".replay")), recorded, error)) << error;
  const std::string expected = ReadWholeFile(Path(GetParam(), ".outcome"));
  ASSERT_FALSE(expected.empty());

  Replay played = recorded;
  const RunOutcome outcome = RecordRun(played, nullptr);

  ASSERT_EQ(played.frames.size(), recorded.frames.size());
  for (size_t i = 0; i < played.frames.size(); ++i) {
    ASSERT_EQ(played.frames[i].ms, recorded.frames[i].ms) << "frame " << i;
    ASSERT_EQ(played.frames[i].screenHash, recorded.frames[i].screenHash)
        << "frame " << i << " at " << played.frames[i].ms << " ms";
  }
  EXPECT_EQ(FormatOutcome(outcome), expected);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ReplayFixture,
                         ::testing::Values("cleared_stage_1", "time_over", "quit"));

}  // namespace
