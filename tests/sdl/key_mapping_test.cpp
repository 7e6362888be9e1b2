// The keyboard's mapping to scan codes and key strings, without a window.
#include "platform/sdl/key_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// Checks the way from SDL's keyboard to the game's keys in four steps: one press to a key string,
// a scan code to its set 1 number, SDL's array of held keys to the key table, and whole sequences
// of events to the keys they queue. Extended keys are strings of two characters, the prefix and a
// code, which this helper builds. No window is opened, as the events and the array are filled in
// by hand. A press and the text event after it are judged together, so in the sequences their
// order matters.
std::string Ext(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

// One press and what it must mean. An empty key means that the press itself queues nothing;
// swallowText tells whether the text SDL may send after it is to be dropped.
struct PressCase {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint16_t mod;
  std::string key;
  bool swallowText;
};

// The position and the layout's key are given apart because both count: Ctrl+a on a French layout
// lies at the Q position but gives \x01 by its keycode, while Alt with a letter gives the code of
// the position. The function keys F1 to F10 run in blocks of ten: plain from 59, with Shift from
// 84, with Ctrl from 94, with Alt from 104. So F2 with Alt and Ctrl gives 104 + 1 = 105, which
// shows that Alt is looked at first.
const PressCase kPressCases[] = {
    // Character keys come from text input, so the press itself gives nothing.
    {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "", false},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "", false},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, "", false},
    {"AltGr+q types its character", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "", false},
    {"AltGr as Ctrl+right Alt", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, "", false},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, "", false},
    // Keys whose character text input does not carry.
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "\x1b", false},
    {"Shift+Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LSHIFT, "\x1b", false},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "\r", false},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "\r", false},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL, "\n", false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "\b", false},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, "\x7f", false},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "\t", false},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, Ext(15), false},
    {"Ctrl+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL, Ext(148), false},
    {"Alt+Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, Ext(1), false},
    {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LALT, Ext(14), false},
    // Keys without a character.
    {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, Ext(72), true},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, Ext(80), true},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, Ext(75), true},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Ext(77), true},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, Ext(71), true},
    {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, Ext(79), true},
    {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, Ext(73), true},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, Ext(81), true},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, Ext(82), true},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, Ext(83), true},
    {"Shift+up is still up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, Ext(72), true},
    {"Ctrl+left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, Ext(115), true},
    {"Ctrl+right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, Ext(116), true},
    {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, Ext(119), true},
    {"Ctrl+Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, Ext(132), true},
    {"Alt+up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT, Ext(152), true},
    {"Alt+Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_RALT, Ext(163), true},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Ext(59), true},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, Ext(68), true},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, Ext(133), true},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, Ext(134), true},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, Ext(84), true},
    {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_RSHIFT, Ext(93), true},
    {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, Ext(94), true},
    {"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, Ext(103), true},
    {"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, Ext(104), true},
    {"Alt+F4 is the close request", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT,
     std::string(kKeyCloseRequest), true},
    {"right Alt+F4 too", SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT, std::string(kKeyCloseRequest), true},
    {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, Ext(113), true},
    {"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, Ext(135), true},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, Ext(136), true},
    {"Ctrl+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL, Ext(137), true},
    {"Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL, Ext(138), true},
    {"Alt+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT, Ext(139), true},
    {"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, Ext(140), true},
    {"Alt before Ctrl", SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT | KMOD_LCTRL, Ext(105), true},
    // The keypad moves with Num Lock off, types with it on; Shift inverts it.
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, Ext(72), true},
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "", false},
    {"Shift+keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, Ext(72),
     true},
    {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, Ext(82), true},
    {"keypad point, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, Ext(83),
     true},
    {"Ctrl+keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_LCTRL, Ext(115), true},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, "", false},
    {"Ctrl+keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_LCTRL, Ext(143), true},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NUM, "", false},
    {"Alt+keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_LALT, Ext(78), true},
    {"Alt+keypad 7 types nothing", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LALT | KMOD_NUM, "", true},
    // Left Alt with a character key: the key's scan code; Ctrl: a control character.
    {"Alt+a", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, Ext(30), true},
    {"Alt+Shift+q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT | KMOD_LSHIFT, Ext(16), true},
    {"Alt+m", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, Ext(50), true},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, Ext(120), true},
    {"Alt+0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, Ext(129), true},
    {"Alt+minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT, Ext(130), true},
    {"Alt+equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, Ext(131), true},
    {"Alt+slash", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LALT, Ext(53), true},
    {"Alt+space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT, " ", true},
    {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "\x01", true},
    {"Ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, "\x1a", true},
    {"Ctrl+a on a French layout", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, "\x01", true},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, "\x1b", true},
    {"Ctrl+2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, Ext(3), true},
    {"Ctrl+1 gives nothing", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "", true},
    {"Ctrl+space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL, " ", true},
};

TEST(KeyMappingTest, KeyPressesGiveTheBiosKeyStrings) {
  for (const PressCase& c : kPressCases) {
    const KeyPress press = MeaningOfKeyPress(c.scancode, c.keycode, c.mod);
    EXPECT_EQ(press.key, c.key) << c.what;
    EXPECT_EQ(press.swallowText, c.swallowText) << c.what;
    // Alt+Enter has a test of its own; no press in this table may switch the screen.
    EXPECT_FALSE(press.toggleFullScreen) << c.what;
  }
}

// Either Alt will do here, although right Alt with a character key is left to type its character.
TEST(KeyMappingTest, AltEnterTogglesFullScreenAndIsNoKey) {
  for (const SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
    for (const uint16_t alt : {KMOD_LALT, KMOD_RALT}) {
      // The keycode is that of the main Enter even for the keypad's, so the keypad's is recognised
      // by its scan code.
      const KeyPress press = MeaningOfKeyPress(enter, SDLK_RETURN, alt);
      EXPECT_TRUE(press.toggleFullScreen);
      EXPECT_EQ(press.key, "");
    }
  }
  // Enter alone must stay an ordinary key.
  EXPECT_FALSE(MeaningOfKeyPress(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE).toggleFullScreen);
}

// These numbers tell which key is held and are not always the ones in the key strings: F11 is 87
// here but 133 as a key string. The keypad's 8, 4, 6 and 2 share their codes with the arrows, and
// a key without a code, such as F13, gives -1.
TEST(KeyMappingTest, SetOneScanCodesByPosition) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_DOWN, 80},   {SDL_SCANCODE_LEFT, 75},   {SDL_SCANCODE_RIGHT, 77},
      {SDL_SCANCODE_KP_8, 72},   {SDL_SCANCODE_KP_2, 80},   {SDL_SCANCODE_KP_4, 75},
      {SDL_SCANCODE_KP_6, 77},   {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_Y, 21},
      {SDL_SCANCODE_N, 49},      {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_F10, 68},    {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},    {SDL_SCANCODE_F13, -1},    {SDL_SCANCODE_UNKNOWN, -1},
  };
  for (const auto& [scancode, expected] : cases) {
    EXPECT_EQ(SetOneScanCode(scancode), expected) << SDL_GetScancodeName(scancode);
  }
}

// Holds both sides of the translation: SDL's state, which a test sets by hand, and the key table,
// which stays from one reading to the next as it would in a running game.
class HeldKeysTest : public ::testing::Test {
 protected:
  // Indexed by SDL scan code, with 1 for a held key, like the array SDL_GetKeyboardState returns.
  // It starts with every key up.
  uint8_t sdlHeld[SDL_NUM_SCANCODES] = {};
  KeyTable table;

  // Reads the current state into the table first, then asks for each code in turn. The result is
  // therefore ascending and names a code once however many keys share it, and expected lists have
  // to be written in that order.
  std::vector<int> HeldCodes() {
    ReadHeldKeys(sdlHeld, SDL_NUM_SCANCODES, table);
    std::vector<int> codes;
    for (int code = 0; code < kScanCodes; ++code) {
      if (KeyHeld(table, code)) codes.push_back(code);
    }
    return codes;
  }
};

// Keypad 4 counts as the left arrow, 75. Space was set second but comes first in the list, because
// 57 is the smaller code.
TEST_F(HeldKeysTest, KeypadArrowHoldsTheArrowCode) {
  sdlHeld[SDL_SCANCODE_KP_4] = 1;
  sdlHeld[SDL_SCANCODE_SPACE] = 1;
  EXPECT_EQ(HeldCodes(), (std::vector<int>{57, 75}));
}

// Up and keypad 8 both stand for 72. If each key simply wrote its own state into the table, the
// one released could clear the code while the other is still down; the code may go only when both
// are up.
TEST_F(HeldKeysTest, ReleasingOneOfTwoKeysSharingACodeKeepsItHeld) {
  sdlHeld[SDL_SCANCODE_UP] = 1;
  sdlHeld[SDL_SCANCODE_KP_8] = 1;
  EXPECT_EQ(HeldCodes(), std::vector<int>{72});
  sdlHeld[SDL_SCANCODE_KP_8] = 0;
  EXPECT_EQ(HeldCodes(), std::vector<int>{72});
  sdlHeld[SDL_SCANCODE_UP] = 0;
  EXPECT_EQ(HeldCodes(), std::vector<int>{});
}

TEST_F(HeldKeysTest, ShortStateArrayReadsOnlyWhatItHas) {
  sdlHeld[SDL_SCANCODE_UP] = 1;
  // Marks a code as held beforehand. No key in the array backs it, so the reading must also clear
  // what an earlier one left.
  SetKeyHeld(table, 80, true);
  // The second argument is the number of entries, so the last index that may be read is the one
  // before UP, and the 1 stored at UP must have no effect.
  ReadHeldKeys(sdlHeld, SDL_SCANCODE_UP, table);  // UP lies past the end
  for (int code = 0; code < kScanCodes; ++code) EXPECT_FALSE(KeyHeld(table, code)) << code;
}

// The event is zeroed first, so fields not set here have a fixed value. The last member of the
// keysym is SDL's unused one.
SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym = {scancode, keycode, mod, 0};
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the buffer holds. As the event was zeroed, the text stays
  // terminated even when it is cut.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Only the kind of window event is set; the window's id and the other data stay zero.
SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}

// Feeds the events in order through a single filter, since a press that swallows its text has to
// be remembered until the text event arrives. Each call starts with a fresh filter, so nothing
// carries over between calls. The count at toggles is added to and not reset, and a null pointer
// leaves it out.
std::vector<std::string> KeysOf(const std::vector<SDL_Event>& events, int* toggles = nullptr) {
  KeyEventFilter filter;
  std::vector<std::string> keys;
  for (const SDL_Event& event : events) {
    EventKeys result = KeysOfEvent(event, filter);
    if (toggles && result.toggleFullScreen) ++*toggles;
    keys.insert(keys.end(), result.keys.begin(), result.keys.end());
  }
  return keys;
}

TEST(KeyEventsTest, TypedCharactersComeFromTextInputInCodePage437) {
  // The presses queue nothing for character keys; if they did, each letter would come out twice.
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_Y, SDLK_y, KMOD_NONE), Text("y"),
                    KeyDown(SDL_SCANCODE_N, SDLK_n, KMOD_LSHIFT), Text("N"),
                    KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE), Text(" ")}),
            (std::vector<std::string>{"y", "N", " "}));
  // The input is UTF-8: é is two bytes but becomes the single byte 0x82, the euro sign is dropped
  // without a substitute, and a text event of two characters gives two separate keys.
  EXPECT_EQ(KeysOf({Text("\xc3\xa9"), Text("\xe2\x82\xac"), Text("ab")}),
            (std::vector<std::string>{"\x82", "a", "b"}));  // é is 130; the euro sign has none
}

// Repeats take the same two ways as first presses: an arrow is queued by the press event itself, a
// letter by the text event that comes with each repeat.
TEST(KeyEventsTest, EveryAutoRepeatAddsTheKeyAgain) {
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE),
                    KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true),
                    KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true)}),
            (std::vector<std::string>{Ext(75), Ext(75), Ext(75)}));
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_NONE), Text("a"),
                    KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true), Text("a")}),
            (std::vector<std::string>{"a", "a"}));
}

// Alt+a queues its extended code and swallows the "a" that follows. Ctrl+1 queues nothing and
// still swallows its "1". The plain b afterwards shows that the swallowing ends with the text it
// was meant for.
TEST(KeyEventsTest, CtrlOrAltWithACharacterKeyGivesNoTextCharacter) {
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), Text("a"),
                    KeyDown(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), Text("1"),
                    KeyDown(SDL_SCANCODE_B, SDLK_b, KMOD_NONE), Text("b")}),
            (std::vector<std::string>{Ext(30), "b"}));
}

// Right Alt leaves the text alone, as many layouts need it to type characters such as @. The
// letter under the key is not queued either.
TEST(KeyEventsTest, AltGrKeepsTypingItsCharacter) {
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), Text("@")}),
            std::vector<std::string>{"@"});
}

TEST(KeyEventsTest, CloseButtonAndAltF4BothQueueTheCloseRequest) {
  // The close button, Alt+F4 and its repeat each count, which makes three requests; the vector
  // below is built as three copies of the same string.
  EXPECT_EQ(
      KeysOf({WindowEvent(SDL_WINDOWEVENT_CLOSE), KeyDown(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
              KeyDown(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true)}),
      (std::vector<std::string>(3, std::string(kKeyCloseRequest))));
  // Losing the focus or needing a redraw are window events too, but must not be taken for a key.
  EXPECT_EQ(KeysOf({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_EXPOSED)}),
            std::vector<std::string>{});
}

// Only the repeat flag tells a held key from a new press; no release is sent in between. The first
// call has one press and four repeats and counts 1. The second has two presses around a repeat and
// adds 2 to the same counter, which gives 3.
TEST(KeyEventsTest, AltEnterTogglesOncePerPressWithoutAKey) {
  int toggles = 0;
  const SDL_Event press = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  const SDL_Event repeat = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true);
  EXPECT_EQ(KeysOf({press, repeat, repeat, repeat, repeat}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(KeysOf({press, repeat, press}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 3);
}

}  // namespace
