// Holds keys down in the X server through XTest, as a person at the keyboard
// would: the focused window gets real key presses and releases.
#pragma once

#include <X11/Xlib.h>

#include <array>

// The keys the test player uses, by its scan codes.
inline constexpr std::array<int, 5> kPlayerScanCodes = {72, 80, 75, 77, 57};

struct HeldKeys {
  std::array<bool, kPlayerScanCodes.size()> down{};
};

// Presses or releases each key whose wanted state differs from `held`.
void HoldKeys(Display* display, const HeldKeys& wanted, HeldKeys& held);

void ReleaseKeys(Display* display, HeldKeys& held);
