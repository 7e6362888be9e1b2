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

// Queues one beep after those still sounding and lets the device play; never
// waits.
void QueueBeep(Beeper& beeper);

// Pauses the device once every beep has played, so that no audio thread
// wakes while the game is silent. Called at least every 100 ms while it
// sounds.
void QuietBeeper(Beeper& beeper);

// Whether the device is playing (a beep, or the silence after one).
bool BeeperSounds(const Beeper& beeper);

// A square wave of `hz` lasting `ms`, at `rate` samples a second.
std::vector<int16_t> SquareWave(int rate, int hz, int ms, int16_t amplitude);
