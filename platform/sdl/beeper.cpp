#include "platform/sdl/beeper.h"

namespace {

constexpr int kSampleRate = 48000;
constexpr int kToneHz = 1000;
constexpr int kToneMs = 250;
constexpr int16_t kAmplitude = 3000;  // about a tenth of full scale
constexpr uint16_t kBufferSamples = 1024;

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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  SDL_AudioSpec have{};
  beeper.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (beeper.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  beeper.tone = SquareWave(kSampleRate, kToneHz, kToneMs, kAmplitude);
  // A buffer of silence after the tone, so that pausing the device once the
  // queue is empty never cuts the tone short.
  beeper.tone.resize(beeper.tone.size() + have.samples, 0);
}

void CloseBeeper(Beeper& beeper) {
  if (beeper.device == 0) return;
  SDL_CloseAudioDevice(beeper.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  beeper.device = 0;
}

void QueueBeep(Beeper& beeper) {
  if (beeper.device == 0) return;
  const auto bytes = static_cast<Uint32>(beeper.tone.size() * sizeof beeper.tone[0]);
  SDL_QueueAudio(beeper.device, beeper.tone.data(), bytes);
  SDL_PauseAudioDevice(beeper.device, 0);
}

// A playing device wakes its thread to feed silence; between beeps it rests.
void QuietBeeper(Beeper& beeper) {
  if (!BeeperSounds(beeper)) return;
  if (SDL_GetQueuedAudioSize(beeper.device) == 0) SDL_PauseAudioDevice(beeper.device, 1);
}

bool BeeperSounds(const Beeper& beeper) {
  return beeper.device != 0 && SDL_GetAudioDeviceStatus(beeper.device) == SDL_AUDIO_PLAYING;
}
