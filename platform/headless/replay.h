// Recorded runs of the headless backend: the clock's origin (from which the
// game seeds its random source) and every input event at its virtual time,
// as a small text file that plays back to the same screens, tick for tick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReplayEvent {
  int64_t ms;
  enum class Kind { Hold, Release, Type, Focus, Blur } kind;
  int scanCode;     // Hold, Release
  std::string key;  // Type: the key string
};

// A fingerprint of the screen at the start of a pause, to check a playback.
struct ReplayFrame {
  int64_t ms;
  uint64_t screenHash;
};

struct Replay {
  double clockOrigin = 0;
  std::vector<ReplayEvent> events;
  std::vector<ReplayFrame> frames;
};

// The text form: a header line, then one line per event and per frame.
std::string FormatReplay(const Replay& replay);
// False, with a reason, when the text is not a replay.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error);

// A fingerprint of every cell's glyph and colours.
uint64_t ScreenHash();
