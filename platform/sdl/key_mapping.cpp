/*
 * Turns SDL key, text and window events into the key strings a game reads: one character, or a
 * prefix byte followed by a BIOS extended code. A key down runs through a chain of handlers in
 * which the first one that knows the key settles the result. Keys that simply type a character
 * give nothing at that point; their character comes with the text event that follows. A flag in
 * the caller's filter links the two events, so that text already answered by an Alt or Ctrl code
 * is dropped, and events must therefore be passed in the order SDL delivers them. Separately, the
 * held-key table is rebuilt from SDL's keyboard state through the same scan codes.
 */
#include "platform/sdl/key_mapping.h"

#include <algorithm>
#include <array>

#include "platform/code_page_437.h"
#include "platform/keys.h"

namespace {

// Several SDL keys may share one code (both Ctrl keys are 29), so a code cannot be turned back
// into a single SDL key.
struct ScanPair {
  SDL_Scancode sdl;
  int setOne;
};

// The PC keyboard's keys by position. Keys the PC sends with an E0 prefix
// (grey arrows, right Ctrl, keypad Enter ...) have the code of their twin.
constexpr ScanPair kSetOneCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_RCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
};

// BIOS extended codes of a key without a character: plain, with Shift,
// with Ctrl, with Alt; 0 where the BIOS gives nothing.
struct ExtendedCodes {
  SDL_Scancode sdl;
  // The keypad operators leave plain and shift at 0 because KeypadPress looks at their codes only
  // with Ctrl or Alt held.
  int plain, shift, ctrl, alt;
};

constexpr ExtendedCodes kExtendedKeys[] = {
    {SDL_SCANCODE_F1, 59, 84, 94, 104},      {SDL_SCANCODE_F2, 60, 85, 95, 105},
    {SDL_SCANCODE_F3, 61, 86, 96, 106},      {SDL_SCANCODE_F4, 62, 87, 97, 107},
    {SDL_SCANCODE_F5, 63, 88, 98, 108},      {SDL_SCANCODE_F6, 64, 89, 99, 109},
    {SDL_SCANCODE_F7, 65, 90, 100, 110},     {SDL_SCANCODE_F8, 66, 91, 101, 111},
    {SDL_SCANCODE_F9, 67, 92, 102, 112},     {SDL_SCANCODE_F10, 68, 93, 103, 113},
    {SDL_SCANCODE_F11, 133, 135, 137, 139},  {SDL_SCANCODE_F12, 134, 136, 138, 140},
    {SDL_SCANCODE_HOME, 71, 71, 119, 151},   {SDL_SCANCODE_UP, 72, 72, 141, 152},
    {SDL_SCANCODE_PAGEUP, 73, 73, 132, 153}, {SDL_SCANCODE_LEFT, 75, 75, 115, 155},
    {SDL_SCANCODE_RIGHT, 77, 77, 116, 157},  {SDL_SCANCODE_END, 79, 79, 117, 159},
    {SDL_SCANCODE_DOWN, 80, 80, 145, 160},   {SDL_SCANCODE_PAGEDOWN, 81, 81, 118, 161},
    {SDL_SCANCODE_INSERT, 82, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 83, 147, 163},
};

// The keypad's keys when Num Lock is off: the grey keys they double.
constexpr std::pair<SDL_Scancode, SDL_Scancode> kKeypadMovement[] = {
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},   {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},  {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},   {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT}, {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
};

// The keypad's operator keys: character, with Ctrl, with Alt.
constexpr ExtendedCodes kKeypadOperators[] = {
    {SDL_SCANCODE_KP_DIVIDE, 0, 0, 149, 164},
    {SDL_SCANCODE_KP_MULTIPLY, 0, 0, 150, 55},
    {SDL_SCANCODE_KP_MINUS, 0, 0, 142, 74},
    {SDL_SCANCODE_KP_PLUS, 0, 0, 144, 78},
};

constexpr int kCtrlKeypad5 = 143;
// For Escape, Backspace and Tab the codes 1, 14 and 15 are the keys' own scan codes from
// kSetOneCodes.
constexpr int kAltEscape = 1;
constexpr int kAltBackspace = 14;
constexpr int kShiftTab = 15;
constexpr int kCtrlTab = 148;
constexpr int kAltTab = 165;
constexpr int kAltDigitOne = 120;  // Alt+1 to Alt+0 are 120-129
constexpr int kAltMinus = 130;
constexpr int kAltEquals = 131;
constexpr int kCtrlTwo = 3;  // the BIOS's code for character 0

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kCtrlEnter = 10;
constexpr char kBackspace = 8;
constexpr char kCtrlBackspace = 127;
constexpr char kTab = 9;

struct Modifiers {
  bool shift, ctrl, alt;   // for keys without a character
  bool charCtrl, charAlt;  // for character keys: right Alt may be AltGr
};

// AltGr may be reported as right Alt, as the mode modifier, or together with Ctrl. Any of the
// first two clears charCtrl, and right Alt alone does not set charAlt, so left Ctrl with right Alt
// leaves both false and the layout's character still comes through as text. The shift, ctrl and
// alt fields make no such exception: there either Alt key counts.
Modifiers ModifiersOf(uint16_t mod) {
  const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  return {.shift = (mod & KMOD_SHIFT) != 0,
          .ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .charCtrl = (mod & KMOD_CTRL) != 0 && !altGr,
          .charAlt = (mod & KMOD_LALT) != 0 && (mod & KMOD_MODE) == 0};
}

// Codes above 127, such as 133 for F11, do not fit a signed char as positive numbers; a reader
// must go through unsigned char to get the number back.
std::string Extended(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

std::string Character(char c) {
  return std::string(1, c);
}

// Works for tables of any length. The result points into the table itself, so the table must
// outlive it; null means the key is not listed.
const ExtendedCodes* FindCodes(SDL_Scancode scancode, const auto& table) {
  for (const ExtendedCodes& entry : table) {
    if (entry.sdl == scancode) return &entry;
  }
  return nullptr;
}

// Alt outranks Ctrl, and Ctrl outranks Shift: Ctrl+Shift+F1 gives 94, the Ctrl code. A code of 0
// gives no key, yet the text is still swallowed.
KeyPress ExtendedPress(const ExtendedCodes& codes, const Modifiers& m) {
  const int code = m.alt ? codes.alt : m.ctrl ? codes.ctrl : m.shift ? codes.shift : codes.plain;
  return {.key = code ? Extended(code) : std::string(), .swallowText = true};
}

// Escape, Enter, Backspace and Tab make no text input: their keys come from here.
bool ControlKeyPress(SDL_Scancode scancode, const Modifiers& m, KeyPress& press) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      press.key = m.alt ? Extended(kAltEscape) : Character(kEscape);
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // With Alt the key string stays empty, but the key still counts as handled, so no later
      // handler sees it.
      if (m.alt) {
        press.toggleFullScreen = true;  // not a key for the game
      } else {
        press.key = Character(m.ctrl ? kCtrlEnter : kEnter);
      }
      return true;
    case SDL_SCANCODE_BACKSPACE:
      press.key = m.alt    ? Extended(kAltBackspace)
                  : m.ctrl ? Character(kCtrlBackspace)
                           : Character(kBackspace);
      return true;
    case SDL_SCANCODE_TAB:
      press.key = m.alt     ? Extended(kAltTab)
                  : m.ctrl  ? Extended(kCtrlTab)
                  : m.shift ? Extended(kShiftTab)
                            : Character(kTab);
      return true;
    // The press is left untouched here, so the caller can hand the same one to the next handler.
    default:
      return false;
  }
}

// The keypad: movement keys when Num Lock is off (Shift inverts it),
// characters from text input otherwise.
bool KeypadPress(SDL_Scancode scancode, uint16_t mod, const Modifiers& m, KeyPress& press) {
  if (const ExtendedCodes* codes = FindCodes(scancode, kKeypadOperators)) {
    // Without Ctrl or Alt the press must stay empty with its text let through: ExtendedPress would
    // find code 0 and swallow the operator's character as well.
    press = m.alt || m.ctrl ? ExtendedPress(*codes, m) : KeyPress{};
    return true;
  }
  if (scancode == SDL_SCANCODE_KP_5) {
    // Ctrl alone has a code; with Alt there is none, but the text is dropped in both cases so that
    // no stray digit appears.
    press = {.key = m.ctrl && !m.alt ? Extended(kCtrlKeypad5) : std::string(),
             .swallowText = m.ctrl || m.alt};
    return true;
  }
  for (const auto& [keypad, grey] : kKeypadMovement) {
    if (keypad != scancode) continue;
    const bool numLock = (mod & KMOD_NUM) != 0;
    if (m.alt) {
      // The digits are consumed without a key, and no character code is built from them here.
      press = {.key = {}, .swallowText = true};  // the BIOS builds a character code from these
    } else if (numLock == m.shift || m.ctrl) {
      // Equal flags mean movement: Num Lock off without Shift, or on with Shift. Ctrl means
      // movement whatever Num Lock says. The lookup is dereferenced unchecked, so every grey key
      // named in kKeypadMovement must also be in kExtendedKeys. Shift may still be set in the
      // modifiers, which is harmless because these keys have equal plain and shift codes.
      press = ExtendedPress(*FindCodes(grey, kExtendedKeys), m);
    } else {
      press = {};
    }
    return true;
  }
  return false;
}

// Alt with a character key gives its scan code; digits and - = their own.
int AltCode(SDL_Scancode scancode) {
  // SDL numbers the digit row 1 to 9 and then 0 without a gap, so Alt+1 gives 120 + 0 and Alt+0
  // gives 120 + 9 = 129.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return kAltDigitOne + (scancode - SDL_SCANCODE_1);
  }
  if (scancode == SDL_SCANCODE_MINUS) return kAltMinus;
  if (scancode == SDL_SCANCODE_EQUALS) return kAltEquals;
  // Letters and punctuation use their position, so Alt+A is 30 on any layout. The keys
  // IsCharacterKey accepts are all in kSetOneCodes, so -1 cannot come back for them; a key added
  // there needs an entry in the table too.
  return SetOneScanCode(scancode);
}

// Ctrl with a character key gives a control character, by the layout's key.
KeyPress CtrlPress(SDL_Keycode keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z)
    return {Character(static_cast<char>(keycode - SDLK_a + 1))};
  switch (keycode) {
    case SDLK_LEFTBRACKET:
      return {Character(27)};
    case SDLK_BACKSLASH:
      return {Character(28)};
    case SDLK_RIGHTBRACKET:
      return {Character(29)};
    case SDLK_6:
      return {Character(30)};
    case SDLK_MINUS:
      return {Character(31)};
    case SDLK_2:
      return {Extended(kCtrlTwo)};
    case SDLK_SPACE:
      return {Character(' ')};
    default:
      // Other keys give no key at all, and CharacterPress still swallows their text.
      return {};
  }
}

// The ranges rely on SDL's numbering. Enter, Escape, Backspace and Tab lie between the digit 0 and
// Space, which is why there are two ranges.
bool IsCharacterKey(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
         (scancode >= SDL_SCANCODE_SPACE && scancode <= SDL_SCANCODE_SLASH) ||
         scancode == SDL_SCANCODE_NONUSBACKSLASH;
}

KeyPress CharacterPress(SDL_Scancode scancode, SDL_Keycode keycode, const Modifiers& m) {
  KeyPress press;
  if (m.charAlt) {
    const int code = AltCode(scancode);
    // Alt+Space gives an ordinary space, not its scan code 57.
    press.key = scancode == SDL_SCANCODE_SPACE ? Character(' ') : Extended(code);
  } else if (m.charCtrl) {
    press = CtrlPress(keycode);
  }
  // Set last, because the result of CtrlPress replaces the whole press. With neither modifier the
  // press is empty and the character arrives as text.
  press.swallowText = m.charAlt || m.charCtrl;
  return press;
}

}  // namespace

// A linear search; -1 marks a key without a code, so check for it before using the result as an
// index.
int SetOneScanCode(SDL_Scancode scancode) {
  for (const ScanPair& pair : kSetOneCodes) {
    if (pair.sdl == scancode) return pair.setOne;
  }
  return -1;
}

// Everything is released first and then keys are only ever set. Writing each key's state in turn
// would let an idle right Ctrl clear code 29 while left Ctrl is held.
void ReadHeldKeys(const uint8_t* sdlHeld, int count, KeyTable& table) {
  ReleaseAllKeys(table);
  for (const ScanPair& pair : kSetOneCodes) {
    // The count is the length of SDL's array; keys beyond it are taken as not held.
    if (pair.sdl < count && sdlHeld[pair.sdl]) SetKeyHeld(table, pair.setOne, true);
  }
}

KeyPress MeaningOfKeyPress(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers) {
  const Modifiers m = ModifiersOf(modifiers);
  KeyPress press;
  if (ControlKeyPress(scancode, m, press)) return press;
  if (KeypadPress(scancode, modifiers, m, press)) return press;
  if (const ExtendedCodes* codes = FindCodes(scancode, kExtendedKeys))
    return ExtendedPress(*codes, m);
  if (IsCharacterKey(scancode)) return CharacterPress(scancode, keycode, m);
  // Keys no handler knows, such as Shift by itself, give no key and let text through.
  return {};
}

std::vector<std::string> KeysOfText(const char* utf8) {
  std::vector<std::string> keys;
  // One text event may carry several characters; each becomes a key of its own, in order.
  for (const char c : CodePage437FromUtf8(utf8)) keys.push_back(Character(c));
  return keys;
}

EventKeys KeysOfEvent(const SDL_Event& event, KeyEventFilter& filter) {
  EventKeys result;
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& sym = event.key.keysym;
    KeyPress press = MeaningOfKeyPress(sym.scancode, sym.sym, sym.mod);
    // Each key down, auto-repeats included, overwrites the flag, so it reflects the latest key
    // only.
    filter.swallowText = press.swallowText;
    // A held Alt+Enter switches once, not again on every auto-repeat.
    result.toggleFullScreen = press.toggleFullScreen && !event.key.repeat;
    if (!press.key.empty()) result.keys.push_back(std::move(press.key));
  } else if (event.type == SDL_TEXTINPUT) {
    if (!filter.swallowText) result.keys = KeysOfText(event.text.text);
    // The flag covers one text event. Left set, it would also drop later text that arrives without
    // a key down.
    filter.swallowText = false;
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    // Closing the window is reported as a key, so it reaches the reader in the same list as the
    // others.
    result.keys.emplace_back(kKeyCloseRequest);
  }
  return result;
}
