// The keyboard's mapping from key positions to scan codes and key strings,
// shared by both real backends.
#include "platform/input/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/keys.h"

namespace {

// Checks how key positions, modifiers and typed text become the key strings the game reads, and
// how held keys become scan codes. The first tests feed single presses to MeaningOfKeyPress and
// SetOneScanCode. HeldKeysTest turns an array of key states into a KeyTable, and the last tests
// run whole event sequences through KeysOfEvent. There a press and the text it produces are
// separate events, so the filter has to carry what the press decided over to the text, or a key
// would be typed twice or not at all.
std::string Ext(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

// One press and the meaning expected of it. An empty key means that the press itself queues
// nothing; it does not say whether text that follows may still type something.
struct PressCase {
  const char* what;
  KeyUsage scancode;
  // The character the layout gives this position, or 0 where the case supplies none.
  char32_t keycode;
  uint16_t mod;
  std::string key;
  // True when the text event after this press must be dropped. Plain a and Ctrl+1 both give an
  // empty key, but a leaves its text to type the character while Ctrl+1 discards it.
  bool swallowText;
};

// F1 to F10 count up from a base for each modifier: 59 plain, 84 with Shift, 94 with Ctrl and 104
// with Alt, so Alt+F10 is 104 + 9 = 113. F11 and F12 have pairs of their own from 133 to 140. With
// Alt and Ctrl together Alt wins: F2 gives 104 + 1 = 105. Alt+F4 is taken out of its series for
// the close request, with either Alt key.
const PressCase kPressCases[] = {
    // Character keys come from text input, so the press itself gives nothing.
    {"a", UsageLetter('a'), U'a', kModNone, "", false},
    {"Shift+a", UsageLetter('a'), U'a', kModLeftShift, "", false},
    {"space", kUsageSpace, U' ', kModNone, "", false},
    {"AltGr+q types its character", UsageLetter('q'), U'q', kModRightAlt, "", false},
    {"AltGr as Ctrl+right Alt", UsageLetter('q'), U'q', kModLeftCtrl | kModRightAlt, "", false},
    {"Caps Lock", kUsageCapsLock, 0, kModNone, "", false},
    // Keys whose character text input does not carry.
    {"Escape", kUsageEscape, 0, kModNone, "\x1b", false},
    {"Shift+Escape", kUsageEscape, 0, kModLeftShift, "\x1b", false},
    {"Enter", kUsageEnter, 0, kModNone, "\r", false},
    {"keypad Enter", kUsageKeypadEnter, 0, kModNumLock, "\r", false},
    {"Ctrl+Enter", kUsageEnter, 0, kModRightCtrl, "\n", false},
    {"Backspace", kUsageBackspace, 0, kModNone, "\b", false},
    {"Ctrl+Backspace", kUsageBackspace, 0, kModLeftCtrl, "\x7f", false},
    {"Tab", kUsageTab, 0, kModNone, "\t", false},
    {"Shift+Tab", kUsageTab, 0, kModRightShift, Ext(15), false},
    {"Ctrl+Tab", kUsageTab, 0, kModLeftCtrl, Ext(148), false},
    {"Alt+Escape", kUsageEscape, 0, kModLeftAlt, Ext(1), false},
    {"Alt+Backspace", kUsageBackspace, 0, kModLeftAlt, Ext(14), false},
    // Keys without a character.
    {"up", kUsageUp, 0, kModNone, Ext(72), true},
    {"down", kUsageDown, 0, kModNone, Ext(80), true},
    {"left", kUsageLeft, 0, kModNone, Ext(75), true},
    {"right", kUsageRight, 0, kModNone, Ext(77), true},
    {"Home", kUsageHome, 0, kModNone, Ext(71), true},
    {"End", kUsageEnd, 0, kModNone, Ext(79), true},
    {"Page Up", kUsagePageUp, 0, kModNone, Ext(73), true},
    {"Page Down", kUsagePageDown, 0, kModNone, Ext(81), true},
    {"Insert", kUsageInsert, 0, kModNone, Ext(82), true},
    {"Delete", kUsageDelete, 0, kModNone, Ext(83), true},
    {"Shift+up is still up", kUsageUp, 0, kModLeftShift, Ext(72), true},
    {"Ctrl+left", kUsageLeft, 0, kModLeftCtrl, Ext(115), true},
    {"Ctrl+right", kUsageRight, 0, kModRightCtrl, Ext(116), true},
    {"Ctrl+Home", kUsageHome, 0, kModLeftCtrl, Ext(119), true},
    {"Ctrl+Page Up", kUsagePageUp, 0, kModLeftCtrl, Ext(132), true},
    {"Alt+up", kUsageUp, 0, kModLeftAlt, Ext(152), true},
    {"Alt+Delete", kUsageDelete, 0, kModRightAlt, Ext(163), true},
    {"F1", UsageF(1), 0, kModNone, Ext(59), true},
    {"F10", UsageF(10), 0, kModNone, Ext(68), true},
    {"F11", UsageF(11), 0, kModNone, Ext(133), true},
    {"F12", UsageF(12), 0, kModNone, Ext(134), true},
    {"Shift+F1", UsageF(1), 0, kModLeftShift, Ext(84), true},
    {"Shift+F10", UsageF(10), 0, kModRightShift, Ext(93), true},
    {"Ctrl+F1", UsageF(1), 0, kModLeftCtrl, Ext(94), true},
    {"Ctrl+F10", UsageF(10), 0, kModLeftCtrl, Ext(103), true},
    {"Alt+F1", UsageF(1), 0, kModLeftAlt, Ext(104), true},
    {"Alt+F4 is the close request", UsageF(4), 0, kModLeftAlt, std::string(kKeyCloseRequest), true},
    {"right Alt+F4 too", UsageF(4), 0, kModRightAlt, std::string(kKeyCloseRequest), true},
    {"Alt+F10", UsageF(10), 0, kModLeftAlt, Ext(113), true},
    {"Shift+F11", UsageF(11), 0, kModLeftShift, Ext(135), true},
    {"Shift+F12", UsageF(12), 0, kModLeftShift, Ext(136), true},
    {"Ctrl+F11", UsageF(11), 0, kModLeftCtrl, Ext(137), true},
    {"Ctrl+F12", UsageF(12), 0, kModLeftCtrl, Ext(138), true},
    {"Alt+F11", UsageF(11), 0, kModLeftAlt, Ext(139), true},
    {"Alt+F12", UsageF(12), 0, kModLeftAlt, Ext(140), true},
    {"Alt before Ctrl", UsageF(2), 0, kModLeftAlt | kModLeftCtrl, Ext(105), true},
    // The keypad moves with Num Lock off, types with it on; Shift inverts it.
    {"keypad 8, Num Lock off", UsageKeypad(8), 0, kModNone, Ext(72), true},
    {"keypad 8, Num Lock on", UsageKeypad(8), 0, kModNumLock, "", false},
    {"Shift+keypad 8, Num Lock on", UsageKeypad(8), 0, kModNumLock | kModLeftShift, Ext(72), true},
    {"keypad 0, Num Lock off", UsageKeypad(0), 0, kModNone, Ext(82), true},
    {"keypad point, Num Lock off", kUsageKeypadPeriod, 0, kModNone, Ext(83), true},
    {"Ctrl+keypad 4", UsageKeypad(4), 0, kModNumLock | kModLeftCtrl, Ext(115), true},
    {"keypad 5, Num Lock off", UsageKeypad(5), 0, kModNone, "", false},
    {"Ctrl+keypad 5", UsageKeypad(5), 0, kModLeftCtrl, Ext(143), true},
    {"keypad minus", kUsageKeypadMinus, 0, kModNumLock, "", false},
    {"Alt+keypad plus", kUsageKeypadPlus, 0, kModLeftAlt, Ext(78), true},
    {"Alt+keypad 7 types nothing", UsageKeypad(7), 0, kModLeftAlt | kModNumLock, "", true},
    // Left Alt with a character key: the key's scan code; Ctrl: a control character.
    {"Alt+a", UsageLetter('a'), U'a', kModLeftAlt, Ext(30), true},
    {"Alt+Shift+q", UsageLetter('q'), U'q', kModLeftAlt | kModLeftShift, Ext(16), true},
    {"Alt+m", UsageLetter('m'), U'm', kModLeftAlt, Ext(50), true},
    {"Alt+1", kUsage1, U'1', kModLeftAlt, Ext(120), true},
    {"Alt+0", kUsage0, U'0', kModLeftAlt, Ext(129), true},
    {"Alt+minus", kUsageMinus, U'-', kModLeftAlt, Ext(130), true},
    {"Alt+equals", kUsageEquals, 0, kModLeftAlt, Ext(131), true},
    {"Alt+slash", kUsageSlash, 0, kModLeftAlt, Ext(53), true},
    {"Alt+space", kUsageSpace, U' ', kModLeftAlt, " ", true},
    {"Ctrl+a", UsageLetter('a'), U'a', kModLeftCtrl, "\x01", true},
    {"Ctrl+z", UsageLetter('z'), U'z', kModRightCtrl, "\x1a", true},
    {"Ctrl+a on a French layout", UsageLetter('q'), U'a', kModLeftCtrl, "\x01", true},
    {"Ctrl+[", kUsageLeftBracket, U'[', kModLeftCtrl, "\x1b", true},
    {"Ctrl+2", UsageDigit(2), U'2', kModLeftCtrl, Ext(3), true},
    {"Ctrl+1 gives nothing", kUsage1, U'1', kModLeftCtrl, "", true},
    {"Ctrl+space", kUsageSpace, U' ', kModLeftCtrl, " ", true},
};

TEST(KeyMappingTest, KeyPressesGiveTheBiosKeyStrings) {
  for (const PressCase& c : kPressCases) {
    // Ctrl with a letter follows the layout's character: U'a' on Q's position still gives
    // character 1. Alt follows the position, so Alt+equals gives code 131 even with keycode 0.
    const KeyPress press = MeaningOfKeyPress(c.scancode, c.keycode, c.mod);
    EXPECT_EQ(press.key, c.key) << c.what;
    EXPECT_EQ(press.swallowText, c.swallowText) << c.what;
    // Holds for the whole table because Alt+Enter is not in it; the next test covers that pair.
    EXPECT_FALSE(press.toggleFullScreen) << c.what;
  }
}

TEST(KeyMappingTest, AltEnterTogglesFullScreenAndIsNoKey) {
  for (const KeyUsage enter : {kUsageEnter, kUsageKeypadEnter}) {
    for (const uint16_t alt : {kModLeftAlt, kModRightAlt}) {
      const KeyPress press = MeaningOfKeyPress(enter, 0, alt);
      EXPECT_TRUE(press.toggleFullScreen);
      // The press that toggles must not queue an Enter as well, or the game would also react to
      // it.
      EXPECT_EQ(press.key, "");
    }
  }
  EXPECT_FALSE(MeaningOfKeyPress(kUsageEnter, 0, kModNone).toggleFullScreen);
}

TEST(KeyMappingTest, SetOneScanCodesByPosition) {
  // Two positions may share a code: keypad 8 and the up arrow both give 72. F11 is 87 and does not
  // follow on from F10's 68. Positions without a code, such as F13 here, give -1, so a caller must
  // check before using the result as an index.
  const std::pair<KeyUsage, int> cases[] = {
      {kUsageEscape, 1},      {kUsageSpace, 57},    {kUsageUp, 72},         {kUsageDown, 80},
      {kUsageLeft, 75},       {kUsageRight, 77},    {UsageKeypad(8), 72},   {UsageKeypad(2), 80},
      {UsageKeypad(4), 75},   {UsageKeypad(6), 77}, {UsageLetter('a'), 30}, {UsageLetter('y'), 21},
      {UsageLetter('n'), 49}, {kUsageEnter, 28},    {kUsageLeftShift, 42},  {kUsageRightShift, 54},
      {UsageF(10), 68},       {UsageF(11), 87},     {UsageF(12), 88},       {kUsageF13, -1},
      {kUsageNone, -1},
  };
  for (const auto& [scancode, expected] : cases) {
    EXPECT_EQ(SetOneScanCode(scancode), expected) << "usage " << scancode;
  }
}

class HeldKeysTest : public ::testing::Test {
 protected:
  // Indexed by key position, unlike the table, which is indexed by scan code; nonzero means down.
  uint8_t held[kKeyUsages] = {};
  KeyTable table;

  // Reads the state afresh into the same table on each call, so releases between calls must clear
  // old entries. The codes come out in ascending order, and expected lists have to be written that
  // way.
  std::vector<int> HeldCodes() {
    ReadHeldKeys(held, kKeyUsages, table);
    std::vector<int> codes;
    for (int code = 0; code < kScanCodes; ++code) {
      if (KeyHeld(table, code)) codes.push_back(code);
    }
    return codes;
  }
};

TEST_F(HeldKeysTest, KeypadArrowHoldsTheArrowCode) {
  held[UsageKeypad(4)] = 1;
  held[kUsageSpace] = 1;
  EXPECT_EQ(HeldCodes(), (std::vector<int>{57, 75}));
}

TEST_F(HeldKeysTest, ReleasingOneOfTwoKeysSharingACodeKeepsItHeld) {
  held[kUsageUp] = 1;
  held[UsageKeypad(8)] = 1;
  EXPECT_EQ(HeldCodes(), std::vector<int>{72});
  held[UsageKeypad(8)] = 0;
  // Keypad 8 is up but the up arrow still holds 72. A read that let each position overwrite its
  // code could lose the arrow here; the code is down while either key is.
  EXPECT_EQ(HeldCodes(), std::vector<int>{72});
  held[kUsageUp] = 0;
  EXPECT_EQ(HeldCodes(), std::vector<int>{});
}

TEST_F(HeldKeysTest, ShortStateArrayReadsOnlyWhatItHas) {
  held[kUsageUp] = 1;
  // Code 80 is set beforehand to show that a read clears what is no longer held.
  SetKeyHeld(table, 80, true);
  // The second argument is a length, so the last position read is kUsageUp - 1 and the held UP
  // entry is not looked at.
  ReadHeldKeys(held, kUsageUp, table);  // UP lies past the end
  for (int code = 0; code < kScanCodes; ++code) EXPECT_FALSE(KeyHeld(table, code)) << code;
}

// Leaves the event's kind at its default, which the tests rely on to mean a key press.
KeyEvent KeyDown(KeyUsage usage, char32_t character, uint16_t mod, bool repeat = false) {
  KeyEvent event;
  event.usage = usage;
  event.layoutCharacter = character;
  event.modifiers = mod;
  event.repeat = repeat;
  return event;
}

KeyEvent Text(const char* utf8) {
  KeyEvent event;
  event.kind = KeyEvent::kText;
  event.text = utf8;
  return event;
}

KeyEvent CloseRequest() {
  KeyEvent event;
  event.kind = KeyEvent::kCloseRequest;
  return event;
}

// Feeds the events in order through one new filter, so a press affects the text after it but
// nothing carries over to the next call.
std::vector<std::string> KeysOf(const std::vector<KeyEvent>& events, int* toggles = nullptr) {
  KeyEventFilter filter;
  std::vector<std::string> keys;
  for (const KeyEvent& event : events) {
    EventKeys result = KeysOfEvent(event, filter);
    // Adds to the caller's count without resetting it, so totals run on across calls.
    if (toggles && result.toggleFullScreen) ++*toggles;
    keys.insert(keys.end(), result.keys.begin(), result.keys.end());
  }
  return keys;
}

TEST(KeyEventsTest, TypedCharactersComeFromTextInputInCodePage437) {
  // The presses give nothing and the texts give the keys. That is why Shift+n arrives as N
  // although its layout character is n.
  EXPECT_EQ(KeysOf({KeyDown(UsageLetter('y'), U'y', kModNone), Text("y"),
                    KeyDown(UsageLetter('n'), U'n', kModLeftShift), Text("N"),
                    KeyDown(kUsageSpace, U' ', kModNone), Text(" ")}),
            (std::vector<std::string>{"y", "N", " "}));
  // One text event may give several keys or none: "ab" is split into two, and the euro sign is
  // dropped.
  EXPECT_EQ(KeysOf({Text("\xc3\xa9"), Text("\xe2\x82\xac"), Text("ab")}),
            (std::vector<std::string>{"\x82", "a", "b"}));  // é is 130; the euro sign has none
}

TEST(KeyEventsTest, EveryAutoRepeatAddsTheKeyAgain) {
  EXPECT_EQ(KeysOf({KeyDown(kUsageLeft, 0, kModNone), KeyDown(kUsageLeft, 0, kModNone, true),
                    KeyDown(kUsageLeft, 0, kModNone, true)}),
            (std::vector<std::string>{Ext(75), Ext(75), Ext(75)}));
  // A repeated letter types again through its repeated text event, while the arrow above repeats
  // through the press alone.
  EXPECT_EQ(KeysOf({KeyDown(UsageLetter('a'), U'a', kModNone), Text("a"),
                    KeyDown(UsageLetter('a'), U'a', kModNone, true), Text("a")}),
            (std::vector<std::string>{"a", "a"}));
}

TEST(KeyEventsTest, CtrlOrAltWithACharacterKeyGivesNoTextCharacter) {
  // Alt+a has already given its scan code and Ctrl+1 gives nothing, so both texts are dropped. The
  // plain b then types normally, which shows that the dropping does not outlast the next press.
  EXPECT_EQ(KeysOf({KeyDown(UsageLetter('a'), U'a', kModLeftAlt), Text("a"),
                    KeyDown(kUsage1, U'1', kModLeftCtrl), Text("1"),
                    KeyDown(UsageLetter('b'), U'b', kModNone), Text("b")}),
            (std::vector<std::string>{Ext(30), "b"}));
}

TEST(KeyEventsTest, AltGrKeepsTypingItsCharacter) {
  EXPECT_EQ(KeysOf({KeyDown(UsageLetter('q'), U'q', kModRightAlt), Text("@")}),
            std::vector<std::string>{"@"});
}

// Russian and Greek layouts put н/т and υ/ν where Y and N sit; French AZERTY
// and German QWERTZ give Latin letters elsewhere, which stay as they are.
TEST(KeyEventsTest, LetterKeysOfNonLatinLayoutsTypeTheirPositionsLetter) {
  const KeyUsage y = UsageLetter('y'), n = UsageLetter('n');
  // These texts are н, т and capital Н. None is a Latin letter, so the key's position decides: Y's
  // gives y and, for the capital typed with Shift, Y.
  EXPECT_EQ(KeysOf({KeyDown(y, 0, kModNone), Text("\xd0\xbd"), KeyDown(n, 0, kModNone),
                    Text("\xd1\x82"), KeyDown(y, 0, kModLeftShift), Text("\xd0\x9d")}),
            (std::vector<std::string>{"y", "n", "Y"}));
  EXPECT_EQ(KeysOf({KeyDown(y, 0, kModNone), Text("\xcf\x85"), KeyDown(n, 0, kModNone),
                    Text("\xce\xbd")}),
            (std::vector<std::string>{"y", "n"}));
  // QWERTZ's Y key is at Z's position, AZERTY's A at Q's and its é on the
  // 2 key; Turkish ı is Latin (code page 437 lacks it); AltGr's € no letter.
  EXPECT_EQ(KeysOf({KeyDown(UsageLetter('z'), U'y', kModNone), Text("y"),
                    KeyDown(UsageLetter('q'), U'a', kModNone), Text("a"),
                    KeyDown(UsageDigit(2), 0, kModNone), Text("\xc3\xa9"),
                    KeyDown(UsageLetter('i'), 0, kModNone), Text("\xc4\xb1"),
                    KeyDown(UsageLetter('e'), 0, kModRightAlt), Text("\xe2\x82\xac")}),
            (std::vector<std::string>{"y", "a", "\x82"}));
}

TEST(KeyEventsTest, CloseButtonAndAltF4BothQueueTheCloseRequest) {
  EXPECT_EQ(KeysOf({CloseRequest(), KeyDown(UsageF(4), 0, kModLeftAlt),
                    KeyDown(UsageF(4), 0, kModLeftAlt, true)}),
            (std::vector<std::string>(3, std::string(kKeyCloseRequest))));
}

TEST(KeyEventsTest, AltEnterTogglesOncePerPressWithoutAKey) {
  int toggles = 0;
  const KeyEvent press = KeyDown(kUsageEnter, 0, kModLeftAlt);
  const KeyEvent repeat = KeyDown(kUsageEnter, 0, kModLeftAlt, true);
  // Four repeats follow one press. If they toggled too, holding the keys down would switch the
  // screen back and forth.
  EXPECT_EQ(KeysOf({press, repeat, repeat, repeat, repeat}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 1);
  // Two separate presses add 2 to the 1 already counted.
  EXPECT_EQ(KeysOf({press, repeat, press}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 3);
}

}  // namespace
