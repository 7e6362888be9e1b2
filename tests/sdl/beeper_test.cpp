// The beep's waveform, without an audio device.
#include "platform/sdl/beeper.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

namespace {

// SDL's dummy driver plays into nothing at the real rate, so the device's
// state can be watched without sound hardware.
TEST(BeeperTest, DeviceRestsExceptWhileABeepSounds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Beeper beeper;
  OpenBeeper(beeper);
  ASSERT_NE(beeper.device, 0u) << SDL_GetError();
  EXPECT_EQ(SDL_GetAudioDeviceStatus(beeper.device), SDL_AUDIO_PAUSED);
  QueueBeep(beeper);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(beeper.device), SDL_AUDIO_PLAYING);
  QuietBeeper(beeper);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(beeper.device), SDL_AUDIO_PLAYING);  // still sounding
  for (int wait = 0; wait < 500 && SDL_GetQueuedAudioSize(beeper.device) > 0; ++wait) {
    SDL_Delay(10);
  }
  QuietBeeper(beeper);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(beeper.device), SDL_AUDIO_PAUSED);
  CloseBeeper(beeper);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
