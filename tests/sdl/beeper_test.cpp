// The beep's waveform, without an audio device.
#include "platform/sdl/beeper.h"

#include <gtest/gtest.h>

namespace {

TEST(BeeperTest, SquareWaveHasTheToneFrequencyAndLength) {
  const std::vector<int16_t> wave = SquareWave(48000, 1000, 250, 3000);
  ASSERT_EQ(wave.size(), 12000u);
  int risingEdges = 0;
  for (size_t i = 1; i < wave.size(); ++i) {
    ASSERT_EQ(std::abs(wave[i]), 3000) << i;
    if (wave[i - 1] < 0 && wave[i] > 0) ++risingEdges;
  }
  EXPECT_EQ(risingEdges, 249);  // 250 periods, the first starting high
  EXPECT_GT(wave[0], 0);
  EXPECT_GT(wave[23], 0);
  EXPECT_LT(wave[24], 0);  // half of a 48-sample period
}

}  // namespace
