// The browser's keyboard events in the shared key identity: KeyboardEvent.code
// names a key's position as USB HID usages do. Plain functions, no browser,
// so that the translation is tested natively.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input/key_identity.h"

// The usage of a KeyboardEvent.code, or kUsageNone for a code no PC key has.
KeyUsage UsageOfCode(std::string_view code);

// A keyboard event's modifier state as the page passes it on: one bit each.
enum BrowserModifier : int {
  kBrowserShift = 1 << 0,     // shiftKey
  kBrowserCtrl = 1 << 1,      // ctrlKey
  kBrowserAlt = 1 << 2,       // altKey
  kBrowserAltGraph = 1 << 3,  // getModifierState("AltGraph")
  kBrowserNumLock = 1 << 4,   // getModifierState("NumLock")
  kBrowserMeta = 1 << 5,      // metaKey
};

// The browser names no side, so Shift, Ctrl and Alt count as the left ones,
// which the PC's keys treat the same; AltGr is right Alt.
uint16_t KeyModifiersOfBrowser(int browserModifiers);

// What a keydown makes: the press (or auto-repeat), then the character it
// types when KeyboardEvent.key is one character rather than a key's name.
std::vector<KeyEvent> KeyEventsOfKeyDown(std::string_view code, std::string_view key,
                                         int browserModifiers, bool repeat);

// Keys the page leaves to the browser: its shortcuts (with Ctrl or the
// system key) and the function keys (reload, full screen, developer tools).
// Every other key is the game's, so none scrolls the page.
bool BrowserKeepsKey(std::string_view code, int browserModifiers);
