// The PC speaker's beep through SDL's audio queue: 1000 Hz for 250 ms. Without
// an audio device every beep is silent and nothing else changes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct Beeper {
  SDL_AudioDeviceID device = 0;  // 0: silent
  std::vector<int16_t> tone;     // one beep's samples
};

// Opens the audio subsystem and a device; failing that the beeper stays silent.
void OpenBeeper(Beeper& beeper);
void CloseBeeper(Beeper& beeper);

// Queues one beep after those still sounding; never waits.
void QueueBeep(Beeper& beeper);

// A square wave of `hz` lasting `ms`, at `rate` samples a second.
std::vector<int16_t> SquareWave(int rate, int hz, int ms, int16_t amplitude);
