// A key as both real backends name it: by its position on the keyboard, as
// its USB HID usage code (keyboard page). SDL's scancodes are these codes and
// the browser's KeyboardEvent.code names the same positions, so each backend
// only translates its events into this and the key table is shared.
#pragma once

#include <cstdint>
#include <string>

enum KeyUsage : int {
  kUsageNone = 0,
  kUsageA = 4,  // A to Z are 4 to 29
  kUsageZ = 29,
  kUsage1 = 30,  // 1 to 9 are 30 to 38, then 0
  kUsage0 = 39,
  kUsageEnter = 40,
  kUsageEscape = 41,
  kUsageBackspace = 42,
  kUsageTab = 43,
  kUsageSpace = 44,
  kUsageMinus = 45,
  kUsageEquals = 46,
  kUsageLeftBracket = 47,
  kUsageRightBracket = 48,
  kUsageBackslash = 49,
  kUsageNonUsHash = 50,
  kUsageSemicolon = 51,
  kUsageApostrophe = 52,
  kUsageGrave = 53,
  kUsageComma = 54,
  kUsagePeriod = 55,
  kUsageSlash = 56,
  kUsageCapsLock = 57,
  kUsageF1 = 58,  // F1 to F12 are 58 to 69
  kUsageF12 = 69,
  kUsagePrintScreen = 70,
  kUsageScrollLock = 71,
  kUsagePause = 72,
  kUsageInsert = 73,
  kUsageHome = 74,
  kUsagePageUp = 75,
  kUsageDelete = 76,
  kUsageEnd = 77,
  kUsagePageDown = 78,
  kUsageRight = 79,
  kUsageLeft = 80,
  kUsageDown = 81,
  kUsageUp = 82,
  kUsageNumLock = 83,
  kUsageKeypadDivide = 84,
  kUsageKeypadMultiply = 85,
  kUsageKeypadMinus = 86,
  kUsageKeypadPlus = 87,
  kUsageKeypadEnter = 88,
  kUsageKeypad1 = 89,  // keypad 1 to 9 are 89 to 97, then keypad 0
  kUsageKeypad0 = 98,
  kUsageKeypadPeriod = 99,
  kUsageNonUsBackslash = 100,
  kUsageApplication = 101,
  kUsageF13 = 104,
  kUsageLeftCtrl = 224,
  kUsageLeftShift = 225,
  kUsageLeftAlt = 226,
  kUsageLeftGui = 227,
  kUsageRightCtrl = 228,
  kUsageRightShift = 229,
  kUsageRightAlt = 230,
  kUsageRightGui = 231,
};

// One past the highest usage code a keyboard sends.
inline constexpr int kKeyUsages = 256;

constexpr KeyUsage UsageF(int n) {
  return static_cast<KeyUsage>(kUsageF1 + n - 1);
}
constexpr KeyUsage UsageLetter(char c) {
  return static_cast<KeyUsage>(kUsageA + (c - 'a'));
}
constexpr KeyUsage UsageDigit(int digit) {
  return digit == 0 ? kUsage0 : static_cast<KeyUsage>(kUsage1 + digit - 1);
}
constexpr KeyUsage UsageKeypad(int digit) {
  return digit == 0 ? kUsageKeypad0 : static_cast<KeyUsage>(kUsageKeypad1 + digit - 1);
}

// The modifier keys held with a key, and Num Lock's state.
enum KeyModifier : uint16_t {
  kModNone = 0,
  kModLeftShift = 1 << 0,
  kModRightShift = 1 << 1,
  kModLeftCtrl = 1 << 2,
  kModRightCtrl = 1 << 3,
  kModLeftAlt = 1 << 4,
  kModRightAlt = 1 << 5,
  kModAltGr = 1 << 6,  // the layout's third-level shift ("Mode switch")
  kModNumLock = 1 << 7,
  kModShift = kModLeftShift | kModRightShift,
  kModCtrl = kModLeftCtrl | kModRightCtrl,
  kModAlt = kModLeftAlt | kModRightAlt,
};

// One keyboard or window event, as the key table reads it.
struct KeyEvent {
  enum Kind { kPress, kText, kCloseRequest } kind = kPress;
  KeyUsage usage = kUsageNone;    // kPress: the key's position
  char32_t layoutCharacter = 0;   // kPress: the unshifted character the layout puts there, or 0
  uint16_t modifiers = kModNone;  // kPress: KeyModifier flags
  bool repeat = false;            // kPress: an auto-repeat of a held key
  std::string text;               // kText: the characters typed, UTF-8
};
