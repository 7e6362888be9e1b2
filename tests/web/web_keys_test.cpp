// The browser's keyboard events translated into the shared key identity,
// and through the shared key table into the keys the game reads.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/key_mapping.h"
#include "platform/input/keys.h"

namespace {

// The two-character form of a key without a character of its own: the prefix, then the scan code
// as a char, so Ext(75) is what ArrowLeft gives.
std::string Ext(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

// One browser keydown: code names the physical position, key what the layout makes of it. The two
// vary independently, as with KeyQ giving "a" in one case and "@" in another.
struct KeyDown {
  const char* code;
  const char* key;
  int modifiers = 0;
  bool repeat = false;
};

// Feeds the presses in order through one filter, so whatever it keeps from one event still applies
// to the next, and joins the resulting keys into one list. Full-screen toggles are added to the
// caller's count, which must start at 0; with a null pointer they go uncounted.
std::vector<std::string> KeysOf(const std::vector<KeyDown>& presses, int* toggles = nullptr) {
  KeyEventFilter filter;
  std::vector<std::string> keys;
  for (const KeyDown& press : presses) {
    for (const KeyEvent& event :
         KeyEventsOfKeyDown(press.code, press.key, press.modifiers, press.repeat)) {
      EventKeys result = KeysOfEvent(event, filter);
      if (toggles && result.toggleFullScreen) ++*toggles;
      keys.insert(keys.end(), result.keys.begin(), result.keys.end());
    }
  }
  return keys;
}

// The cases ending in kUsageNone are mostly near misses: F0 and F13 lie just outside F1 to F12,
// "Keya" has the wrong case, and "Digit10" has one digit too many.
TEST(WebKeysTest, CodesNameTheSamePositionsAsUsages) {
  const std::pair<const char*, KeyUsage> cases[] = {
      {"KeyA", UsageLetter('a')},
      {"KeyZ", UsageLetter('z')},
      {"Digit1", kUsage1},
      {"Digit0", kUsage0},
      {"F1", UsageF(1)},
      {"F12", UsageF(12)},
      {"Numpad0", UsageKeypad(0)},
      {"Numpad8", UsageKeypad(8)},
      {"ArrowUp", kUsageUp},
      {"ArrowLeft", kUsageLeft},
      {"Space", kUsageSpace},
      {"Escape", kUsageEscape},
      {"Enter", kUsageEnter},
      {"NumpadEnter", kUsageKeypadEnter},
      {"Quote", kUsageApostrophe},
      {"IntlBackslash", kUsageNonUsBackslash},
      {"AltRight", kUsageRightAlt},
      {"ShiftLeft", kUsageLeftShift},
      {"F13", kUsageNone},
      {"Key", kUsageNone},
      {"Keya", kUsageNone},
      {"Digit10", kUsageNone},
      {"F0", kUsageNone},
      {"", kUsageNone},
      {"MediaPlayPause", kUsageNone},
  };
  for (const auto& [code, usage] : cases) EXPECT_EQ(UsageOfCode(code), usage) << code;
  // The arrows and the keypad share their scan codes, as on the desktop.
  EXPECT_EQ(SetOneScanCode(UsageOfCode("ArrowRight")), 77);
  EXPECT_EQ(SetOneScanCode(UsageOfCode("Numpad6")), 77);
}

// The browser's Shift, Ctrl and Alt bits carry no side and become the left-hand keys. AltGraph
// sets two bits at once, and Meta adds none, so NumLock with Meta equals NumLock alone.
TEST(WebKeysTest, ModifiersTranslateBitByBit) {
  EXPECT_EQ(KeyModifiersOfBrowser(0), kModNone);
  EXPECT_EQ(KeyModifiersOfBrowser(kBrowserShift | kBrowserCtrl), kModLeftShift | kModLeftCtrl);
  EXPECT_EQ(KeyModifiersOfBrowser(kBrowserAlt), kModLeftAlt);
  EXPECT_EQ(KeyModifiersOfBrowser(kBrowserAltGraph), kModRightAlt | kModAltGr);
  EXPECT_EQ(KeyModifiersOfBrowser(kBrowserNumLock | kBrowserMeta), kModNumLock);
}

TEST(WebKeysTest, KeydownsBecomeTheGamesKeys) {
  // Nine presses give eight keys, because the euro sign yields nothing at all rather than a
  // substitute. Shift+Tab comes out as the prefixed scan code 15, not as a tab character.
  EXPECT_EQ(KeysOf({{"KeyY", "y"},
                    {"KeyN", "N", kBrowserShift},
                    {"Space", " "},
                    {"ArrowLeft", "ArrowLeft"},
                    {"Escape", "Escape"},
                    {"Enter", "Enter"},
                    {"KeyE", "\xc3\xa9"},  // é on this layout: code page 437's 130
                    {"KeyE", "\xe2\x82\xac", kBrowserAltGraph},  // no euro sign in it
                    {"Tab", "Tab", kBrowserShift}}),
            (std::vector<std::string>{"y", "N", " ", Ext(75), "\x1b", "\r", "\x82", Ext(15)}));
}

TEST(WebKeysTest, CtrlAndAltUseThePositionOrTheLayoutsCharacter) {
  // Ctrl with a letter follows the layout: position Q typing "a" gives 1. Alt follows the
  // position, so KeyA gives scan code 30, and Ctrl+2 is likewise sent as scan code 3. AltGraph
  // just types its character, and Alt+F4 becomes the close request.
  EXPECT_EQ(
      KeysOf({{"KeyQ", "a", kBrowserCtrl},  // Ctrl+a on a French layout
              {"KeyA", "a", kBrowserAlt},
              {"Digit2", "2", kBrowserCtrl},
              {"KeyQ", "@", kBrowserAltGraph},
              {"F4", "F4", kBrowserAlt}}),
      (std::vector<std::string>{"\x01", Ext(30), Ext(3), "@", std::string(kKeyCloseRequest)}));
}

// Both presses have the same code, so only the NumLock bit and the key text can tell scan code 72
// from the digit.
TEST(WebKeysTest, KeypadMovesWithNumLockOffAndTypesWithItOn) {
  EXPECT_EQ(KeysOf({{"Numpad8", "ArrowUp"}, {"Numpad8", "8", kBrowserNumLock}}),
            (std::vector<std::string>{Ext(72), "8"}));
}

TEST(WebKeysTest, AltEnterTogglesOncePerPressWithoutAKey) {
  int toggles = 0;
  const KeyDown press{"Enter", "Enter", kBrowserAlt};
  const KeyDown repeat{"Enter", "Enter", kBrowserAlt, true};
  // Of the four keydowns only the two that are not repeats toggle, hence 2, and none of them may
  // leave an Enter in the list.
  EXPECT_EQ(KeysOf({press, repeat, repeat, press}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 2);
}

TEST(WebKeysTest, TheGameKeepsItsKeysTheBrowserItsShortcuts) {
  for (const char* code : {"ArrowUp", "ArrowDown", "Space", "Escape", "KeyY", "Tab", "Enter"})
    EXPECT_FALSE(BrowserKeepsKey(code, 0)) << code;
  EXPECT_FALSE(BrowserKeepsKey("Enter", kBrowserAlt));
  EXPECT_FALSE(BrowserKeepsKey("KeyQ", kBrowserCtrl | kBrowserAltGraph));  // AltGr on Windows
  // Ctrl or Meta alone leaves the key to the browser, while Ctrl together with AltGraph, above,
  // does not. F5 needs no modifier, and Shift does not take F11 away from the browser.
  EXPECT_TRUE(BrowserKeepsKey("KeyR", kBrowserCtrl));
  EXPECT_TRUE(BrowserKeepsKey("KeyW", kBrowserMeta));
  EXPECT_TRUE(BrowserKeepsKey("F5", 0));
  EXPECT_TRUE(BrowserKeepsKey("F11", kBrowserShift));
}

}  // namespace
