// Which keys are held, by PC scan code (set 1).
#pragma once

#include <array>

inline constexpr int kScanCodes = 128;

struct KeyTable {
  std::array<bool, kScanCodes> held{};
};

void SetKeyHeld(KeyTable& table, int scanCode, bool held);  // codes outside 0-127 ignored
bool KeyHeld(const KeyTable& table, int scanCode);          // false outside 0-127
void ReleaseAllKeys(KeyTable& table);
bool AnyKeyHeld(const KeyTable& table);
