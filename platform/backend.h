// What a backend adds to the shared platform core: a display (or none), the
// passing of time, and sound. The SDL2, web and headless backends each
// install one of these before the game starts.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/cell_screen.h"
#include "platform/input/key_queue.h"
#include "platform/input/key_table.h"
#include "platform/input/pad_mapping.h"

struct Backend {
  void (*open)();             // brings up the display; blocks until it is up
  void (*pause)(int32_t ms);  // returns after `ms` milliseconds
  double (*clockSeconds)();   // seconds since an arbitrary origin
  void (*beep)();             // starts a 1000 Hz, 250 ms tone; never blocks
  // Optional, after a pause ending a turn that only waited for a key
  // (platform/waiting_turns.h): returns once a key is queued, or sooner.
  void (*waitForKey)();
};

void UseBackend(const Backend& backend);
const Backend& InstalledBackend();  // all null until one is used

// The installed backend's pause and clock, which no recording writes down
// and no playback answers: for what lies outside the game's time (a live
// playback waiting for its next chunk, the clock a recording starts at).
// With no backend, the pause returns at once and the clock reads 0.
void PauseBackendMs(int32_t ms);
double BackendClockSeconds();

// The state the game and its backend share: the screen, the keys, the pads.
// The game serves its backend in its pauses, on the one thread it runs on,
// but a test may drive the game from a thread of its own (reading the
// screen while the game plays, pressing keys), so every access holds `lock`;
// each screen operation is whole under it.
struct PlatformCore {
  std::mutex lock;
  CellScreen screen;
  KeyTable keys;
  KeyTable padKeys;  // what the gamepads hold, beside the keyboard's keys
  PadReading pads;
  KeyQueue queue;
};

PlatformCore& Core();
