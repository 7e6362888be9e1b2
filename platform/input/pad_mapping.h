// How a gamepad reaches the game, for both real backends: the buttons and
// the left stick of the standard layout (SDL's game controller, the browser's
// "standard" Gamepad mapping) become the held keys and typed keys of the
// keyboard keys they stand for. Plain functions, no device.
//   direction pad, left stick   arrow keys, held
//   bottom face button (A)      space
//   right face button (B), Start  Escape
//   top face button (Y)         Y
//   left face button (X)        N
#pragma once

#include <array>
#include <span>

#include "platform/input/key_queue.h"
#include "platform/input/key_table.h"

enum PadButton : int {
  kPadSouth,  // bottom face button
  kPadEast,   // right face button
  kPadWest,   // left face button
  kPadNorth,  // top face button
  kPadStart,
  kPadUp,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadButtons,
};

// One pad's state. Stick axes run from -1 (left, up) to 1 (right, down).
struct PadState {
  std::array<bool, kPadButtons> pressed{};
  float stickX = 0.0F;
  float stickY = 0.0F;
};

// A stick counts as pushed along an axis beyond this much of its travel, so
// that a worn stick's drift holds nothing and a diagonal holds both arrows.
inline constexpr float kStickDeadZone = 0.5F;

// The keyboard keys the pads stand for, one bit each, as held now.
enum PadKey : unsigned {
  kPadKeyUp = 1U << 0,
  kPadKeyDown = 1U << 1,
  kPadKeyLeft = 1U << 2,
  kPadKeyRight = 1U << 3,
  kPadKeySpace = 1U << 4,
  kPadKeyEscape = 1U << 5,
  kPadKeyYes = 1U << 6,
  kPadKeyNo = 1U << 7,
};

// The keys one pad holds.
unsigned PadKeysOf(const PadState& pad);

// What the pads held at the last reading, so that a key is typed once per press.
struct PadReading {
  unsigned held = 0;
};

// Reads every connected pad: `table` gets the keys any of them holds (by
// scan code, as a keyboard would hold them) and `queue` the key each newly
// pressed one types. A pad that goes away releases what it held.
void ReadPads(std::span<const PadState> pads, PadReading& reading, KeyTable& table,
              KeyQueue& queue);
