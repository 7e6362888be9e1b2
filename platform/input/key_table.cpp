/*
 * Reads and writes the held flags behind a range check, so that a code such as SetOneScanCode's -1
 * for an unmapped key touches nothing outside the array.
 */
#include "platform/input/key_table.h"

#include <algorithm>

namespace {

bool InRange(int scanCode) {
  return scanCode >= 0 && scanCode < kScanCodes;
}

}  // namespace

void SetKeyHeld(KeyTable& table, int scanCode, bool held) {
  if (InRange(scanCode)) table.held[scanCode] = held;
}

bool KeyHeld(const KeyTable& table, int scanCode) {
  return InRange(scanCode) && table.held[scanCode];
}

void ReleaseAllKeys(KeyTable& table) {
  table.held.fill(false);
}

bool AnyKeyHeld(const KeyTable& table) {
  return std::find(table.held.begin(), table.held.end(), true) != table.held.end();
}
