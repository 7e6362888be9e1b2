// The PC speaker's beep through SDL's audio queue: 1000 Hz for 250 ms. The
// audio device is open only while a beep sounds: an open device keeps an
// audio thread waking hundreds of times a second (with a sound server, even
// paused), so a silent game holds none. Without an audio device every beep
// is silent, and the program says so once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct Beeper {
  SDL_AudioDeviceID device = 0;  // 0: closed (silent)
  bool unavailable = false;      // no device could be opened: never try again
  std::vector<int16_t> tone;     // one beep's samples, with silence after
};

// Prepares the beeper; no device is opened until a beep.
void OpenBeeper(Beeper& beeper);
void CloseBeeper(Beeper& beeper);

// Opens the device when it is closed, queues one beep after those still
// sounding and lets the device play; never waits for the beep.
void QueueBeep(Beeper& beeper);

// Closes the device once every beep has played, so that no audio thread
// runs while the game is silent. Called at least every 100 ms while it
// sounds.
void QuietBeeper(Beeper& beeper);

// Whether the device is open (a beep, or the silence after one).
bool BeeperSounds(const Beeper& beeper);

// A square wave of `hz` lasting `ms`, at `rate` samples a second.
std::vector<int16_t> SquareWave(int rate, int hz, int ms, int16_t amplitude);
