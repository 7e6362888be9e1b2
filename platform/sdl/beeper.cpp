#include "platform/sdl/beeper.h"

#include <cstdio>

#include "platform/sdl/sound_library_messages.h"

namespace {

constexpr int kSampleRate = 48000;
constexpr int kToneHz = 1000;
constexpr int kToneMs = 250;
constexpr int16_t kAmplitude = 3000;  // about a tenth of full scale
constexpr uint16_t kBufferSamples = 1024;
// Silence after the tone, two device buffers long, so that closing the
// device once the queue is empty never cuts the tone short.
constexpr int kTrailingSilenceMs = 2 * 1000 * kBufferSamples / kSampleRate + 1;

}  // namespace

std::vector<int16_t> SquareWave(int rate, int hz, int ms, int16_t amplitude) {
  std::vector<int16_t> samples(static_cast<size_t>(rate) * ms / 1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The first half of each period high, the second low.
    const bool high = (i * hz * 2 / rate) % 2 == 0;
    samples[i] = high ? amplitude : static_cast<int16_t>(-amplitude);
  }
  return samples;
}

void OpenBeeper(Beeper& beeper) {
  QuietSoundLibraries();
  beeper.tone = SquareWave(kSampleRate, kToneHz, kToneMs, kAmplitude);
  beeper.tone.resize(beeper.tone.size() + kSampleRate * kTrailingSilenceMs / 1000, 0);
}

namespace {

// False, once for the whole run, when no device can be had.
bool OpenDevice(Beeper& beeper) {
  if (beeper.unavailable) return false;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    beeper.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (beeper.device != 0) return true;
  }
  std::fprintf(stderr, "quenk: no sound: %s\n", SDL_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  beeper.unavailable = true;
  return false;
}

}  // namespace

void CloseBeeper(Beeper& beeper) {
  if (beeper.device == 0) return;
  SDL_CloseAudioDevice(beeper.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  beeper.device = 0;
}

void QueueBeep(Beeper& beeper) {
  if (beeper.device == 0 && !OpenDevice(beeper)) return;
  const auto bytes = static_cast<Uint32>(beeper.tone.size() * sizeof beeper.tone[0]);
  SDL_QueueAudio(beeper.device, beeper.tone.data(), bytes);
  SDL_PauseAudioDevice(beeper.device, 0);
}

void QuietBeeper(Beeper& beeper) {
  if (beeper.device != 0 && SDL_GetQueuedAudioSize(beeper.device) == 0) CloseBeeper(beeper);
}

bool BeeperSounds(const Beeper& beeper) {
  return beeper.device != 0;
}
