// The beep's waveform, without an audio device.
#include "platform/sdl/beeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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

// SDL's dummy driver plays into nothing at the real rate, so the device can
// be watched without sound hardware.
TEST(BeeperTest, DeviceIsOpenOnlyWhileABeepSounds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Beeper beeper;
  OpenBeeper(beeper);
  EXPECT_FALSE(BeeperSounds(beeper)) << "a device open before any beep";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  QueueBeep(beeper);
  ASSERT_TRUE(BeeperSounds(beeper)) << SDL_GetError();
  EXPECT_EQ(SDL_GetAudioDeviceStatus(beeper.device), SDL_AUDIO_PLAYING);
  QuietBeeper(beeper);
  EXPECT_TRUE(BeeperSounds(beeper)) << "closed while the beep still sounds";
  for (int wait = 0; wait < 500 && SDL_GetQueuedAudioSize(beeper.device) > 0; ++wait) {
    SDL_Delay(10);
  }
  QuietBeeper(beeper);
  EXPECT_FALSE(BeeperSounds(beeper)) << "the device stays open after the beep";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem (and its threads) stays";
  QueueBeep(beeper);  // and opens again for the next beep
  EXPECT_TRUE(BeeperSounds(beeper));
  CloseBeeper(beeper);
  unsetenv("SDL_AUDIODRIVER");
}

// Without a sound device the program says so in one line, once, and none of
// the sound library's own complaints (ALSA writes eight lines for a missing
// card) reach standard error.
TEST(BeeperTest, NoDeviceIsOneLineOnce) {
  const struct {
    const char* driver;
    const char* card;
  } cases[] = {{"alsa", "quenk_no_such_card"}, {"no_such_driver", ""}};
  for (const auto& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("ALSA_CARD", c.card, 1);
    Beeper beeper;
    testing::internal::CaptureStderr();
    OpenBeeper(beeper);
    QueueBeep(beeper);
    QueueBeep(beeper);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(BeeperSounds(beeper)) << c.driver;
    EXPECT_EQ(said.rfind("quenk: no sound: ", 0), 0u) << c.driver << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.driver << ": " << said;
    CloseBeeper(beeper);
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ALSA_CARD");
}

}  // namespace
