// The recorded games under tests/replays play back to the same screens, tick
// for tick (their fingerprints), and end with the screen and the scores they
// were recorded with.
#include <gtest/gtest.h>

#include <string>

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
  const std::string recording = ReadWholeFile(Path(GetParam(), ".qrec"));
  const std::string expected = ReadWholeFile(Path(GetParam(), ".outcome"));
  ASSERT_FALSE(recording.empty());
  ASSERT_FALSE(expected.empty());

  ReplayedGame replayed;
  const RunOutcome outcome = ReplayRecording(recording, replayed);

  EXPECT_TRUE(replayed.whole) << replayed.reason;
  EXPECT_EQ(FormatOutcome(outcome), expected);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ReplayFixture,
                         ::testing::Values("cleared_stage_1", "time_over", "quit"));

}  // namespace
