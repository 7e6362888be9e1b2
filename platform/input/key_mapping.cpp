/*
 * Translates keyboard and window events into the strings the key queue takes, and an array of held
 * keys into the scan-code table. KeysOfEvent is the path for typed keys: a press goes through
 * MeaningOfKeyPress, which tries the control keys, the keypad, the extended keys and the character
 * keys in turn, and a text event goes through KeysOfTyped. A press leaves notes in the
 * KeyEventFilter that the text event after it uses and clears, so events must arrive in order with
 * the same filter. ReadHeldKeys stands apart from this and keeps no state between calls.
 */
#include "platform/input/key_mapping.h"

#include <algorithm>
#include <array>

#include "platform/code_page_437.h"
#include "platform/input/keys.h"

namespace {

// A usage has one row at most, while a set-1 code may have several, so lookups go from usage to
// code and not back.
struct ScanPair {
  KeyUsage usage;
  int setOne;
};

// The PC keyboard's keys by position. Keys the PC sends with an E0 prefix
// (grey arrows, right Ctrl, keypad Enter ...) have the code of their twin.
constexpr ScanPair kSetOneCodes[] = {
    {kUsageEscape, 1},
    {kUsage1, 2},
    {UsageDigit(2), 3},
    {UsageDigit(3), 4},
    {UsageDigit(4), 5},
    {UsageDigit(5), 6},
    {UsageDigit(6), 7},
    {UsageDigit(7), 8},
    {UsageDigit(8), 9},
    {UsageDigit(9), 10},
    {kUsage0, 11},
    {kUsageMinus, 12},
    {kUsageEquals, 13},
    {kUsageBackspace, 14},
    {kUsageTab, 15},
    {UsageLetter('q'), 16},
    {UsageLetter('w'), 17},
    {UsageLetter('e'), 18},
    {UsageLetter('r'), 19},
    {UsageLetter('t'), 20},
    {UsageLetter('y'), 21},
    {UsageLetter('u'), 22},
    {UsageLetter('i'), 23},
    {UsageLetter('o'), 24},
    {UsageLetter('p'), 25},
    {kUsageLeftBracket, 26},
    {kUsageRightBracket, 27},
    {kUsageEnter, 28},
    {kUsageKeypadEnter, 28},
    {kUsageLeftCtrl, 29},
    {kUsageRightCtrl, 29},
    {UsageLetter('a'), 30},
    {UsageLetter('s'), 31},
    {UsageLetter('d'), 32},
    {UsageLetter('f'), 33},
    {UsageLetter('g'), 34},
    {UsageLetter('h'), 35},
    {UsageLetter('j'), 36},
    {UsageLetter('k'), 37},
    {UsageLetter('l'), 38},
    {kUsageSemicolon, 39},
    {kUsageApostrophe, 40},
    {kUsageGrave, 41},
    {kUsageLeftShift, 42},
    {kUsageBackslash, 43},
    {kUsageNonUsHash, 43},
    {UsageLetter('z'), 44},
    {UsageLetter('x'), 45},
    {UsageLetter('c'), 46},
    {UsageLetter('v'), 47},
    {UsageLetter('b'), 48},
    {UsageLetter('n'), 49},
    {UsageLetter('m'), 50},
    {kUsageComma, 51},
    {kUsagePeriod, 52},
    {kUsageSlash, 53},
    {kUsageKeypadDivide, 53},
    {kUsageRightShift, 54},
    {kUsageKeypadMultiply, 55},
    {kUsageLeftAlt, 56},
    {kUsageRightAlt, 56},
    {kUsageSpace, 57},
    {kUsageCapsLock, 58},
    {UsageF(1), 59},
    {UsageF(2), 60},
    {UsageF(3), 61},
    {UsageF(4), 62},
    {UsageF(5), 63},
    {UsageF(6), 64},
    {UsageF(7), 65},
    {UsageF(8), 66},
    {UsageF(9), 67},
    {UsageF(10), 68},
    {kUsageNumLock, 69},
    {kUsageScrollLock, 70},
    {UsageKeypad(7), 71},
    {kUsageHome, 71},
    {UsageKeypad(8), 72},
    {kUsageUp, 72},
    {UsageKeypad(9), 73},
    {kUsagePageUp, 73},
    {kUsageKeypadMinus, 74},
    {UsageKeypad(4), 75},
    {kUsageLeft, 75},
    {UsageKeypad(5), 76},
    {UsageKeypad(6), 77},
    {kUsageRight, 77},
    {kUsageKeypadPlus, 78},
    {UsageKeypad(1), 79},
    {kUsageEnd, 79},
    {UsageKeypad(2), 80},
    {kUsageDown, 80},
    {UsageKeypad(3), 81},
    {kUsagePageDown, 81},
    {UsageKeypad(0), 82},
    {kUsageInsert, 82},
    {kUsageKeypadPeriod, 83},
    {kUsageDelete, 83},
    {kUsageNonUsBackslash, 86},
    {UsageF(11), 87},
    {UsageF(12), 88},
    {kUsageLeftGui, 91},
    {kUsageRightGui, 92},
    {kUsageApplication, 93},
};

// BIOS extended codes of a key without a character: plain, with Shift,
// with Ctrl, with Alt; 0 where the BIOS gives nothing.
struct ExtendedCodes {
  KeyUsage usage;
  int plain, shift, ctrl, alt;
};

// The code is sent as a byte after kExtendedKeyPrefix: the Alt column of F4, 107 or 'k', gives
// kKeyCloseRequest, and the plain column of the Up arrow, 72 or 'H', gives kKeyUp.
constexpr ExtendedCodes kExtendedKeys[] = {
    {UsageF(1), 59, 84, 94, 104},     {UsageF(2), 60, 85, 95, 105},
    {UsageF(3), 61, 86, 96, 106},     {UsageF(4), 62, 87, 97, 107},
    {UsageF(5), 63, 88, 98, 108},     {UsageF(6), 64, 89, 99, 109},
    {UsageF(7), 65, 90, 100, 110},    {UsageF(8), 66, 91, 101, 111},
    {UsageF(9), 67, 92, 102, 112},    {UsageF(10), 68, 93, 103, 113},
    {UsageF(11), 133, 135, 137, 139}, {UsageF(12), 134, 136, 138, 140},
    {kUsageHome, 71, 71, 119, 151},   {kUsageUp, 72, 72, 141, 152},
    {kUsagePageUp, 73, 73, 132, 153}, {kUsageLeft, 75, 75, 115, 155},
    {kUsageRight, 77, 77, 116, 157},  {kUsageEnd, 79, 79, 117, 159},
    {kUsageDown, 80, 80, 145, 160},   {kUsagePageDown, 81, 81, 118, 161},
    {kUsageInsert, 82, 82, 146, 162}, {kUsageDelete, 83, 83, 147, 163},
};

// The keypad's keys when Num Lock is off: the grey keys they double.
constexpr std::pair<KeyUsage, KeyUsage> kKeypadMovement[] = {
    {UsageKeypad(7), kUsageHome},   {UsageKeypad(8), kUsageUp},
    {UsageKeypad(9), kUsagePageUp}, {UsageKeypad(4), kUsageLeft},
    {UsageKeypad(6), kUsageRight},  {UsageKeypad(1), kUsageEnd},
    {UsageKeypad(2), kUsageDown},   {UsageKeypad(3), kUsagePageDown},
    {UsageKeypad(0), kUsageInsert}, {kUsageKeypadPeriod, kUsageDelete},
};

// The keypad's operator keys: character, with Ctrl, with Alt.
constexpr ExtendedCodes kKeypadOperators[] = {
    {kUsageKeypadDivide, 0, 0, 149, 164},
    {kUsageKeypadMultiply, 0, 0, 150, 55},
    {kUsageKeypadMinus, 0, 0, 142, 74},
    {kUsageKeypadPlus, 0, 0, 144, 78},
};

// From here to kCtrlTwo the values are codes sent after kExtendedKeyPrefix; those from kEscape on
// are characters sent alone.
constexpr int kCtrlKeypad5 = 143;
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

// Windows reports AltGr as left Ctrl with right Alt, so character keys ignore Ctrl while right Alt
// or the mode switch is down, and count only left Alt as Alt. Otherwise an AltGr symbol would be
// swallowed as a Ctrl combination. Keys without a character have no such symbols, so either Alt
// counts for them.
Modifiers ModifiersOf(uint16_t mod) {
  const bool altGr = (mod & (kModRightAlt | kModAltGr)) != 0;
  return {.shift = (mod & kModShift) != 0,
          .ctrl = (mod & kModCtrl) != 0,
          .alt = (mod & kModAlt) != 0,
          .charCtrl = (mod & kModCtrl) != 0 && !altGr,
          .charAlt = (mod & kModLeftAlt) != 0 && (mod & kModAltGr) == 0};
}

std::string Extended(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

std::string Character(char c) {
  return std::string(1, c);
}

const ExtendedCodes* FindCodes(KeyUsage usage, const auto& table) {
  for (const ExtendedCodes& entry : table) {
    if (entry.usage == usage) return &entry;
  }
  return nullptr;
}

KeyPress ExtendedPress(const ExtendedCodes& codes, const Modifiers& m) {
  // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Alt+F1 gives 104. A code of 0 gives no key, yet
  // the text is still swallowed.
  const int code = m.alt ? codes.alt : m.ctrl ? codes.ctrl : m.shift ? codes.shift : codes.plain;
  return {.key = code ? Extended(code) : std::string(), .swallowText = true};
}

// Escape, Enter, Backspace and Tab make no text input: their keys come from here.
bool ControlKeyPress(KeyUsage usage, const Modifiers& m, KeyPress& press) {
  // Each handled key returns true even when its string stays empty, as with Alt+Enter, so that the
  // caller stops looking.
  switch (usage) {
    case kUsageEscape:
      press.key = m.alt ? Extended(kAltEscape) : Character(kEscape);
      return true;
    case kUsageEnter:
    case kUsageKeypadEnter:
      if (m.alt) {
        press.toggleFullScreen = true;  // not a key for the game
      } else {
        press.key = Character(m.ctrl ? kCtrlEnter : kEnter);
      }
      return true;
    case kUsageBackspace:
      press.key = m.alt    ? Extended(kAltBackspace)
                  : m.ctrl ? Character(kCtrlBackspace)
                           : Character(kBackspace);
      return true;
    case kUsageTab:
      press.key = m.alt     ? Extended(kAltTab)
                  : m.ctrl  ? Extended(kCtrlTab)
                  : m.shift ? Extended(kShiftTab)
                            : Character(kTab);
      return true;
    default:
      return false;
  }
}

// The keypad: movement keys when Num Lock is off (Shift inverts it),
// characters from text input otherwise.
bool KeypadPress(KeyUsage usage, uint16_t mod, const Modifiers& m, KeyPress& press) {
  if (const ExtendedCodes* codes = FindCodes(usage, kKeypadOperators)) {
    // Without Ctrl or Alt the key stays empty and the text event supplies the character, so the
    // zeros in the table's plain and Shift columns are not used.
    press = m.alt || m.ctrl ? ExtendedPress(*codes, m) : KeyPress{};
    return true;
  }
  // The middle key has no grey twin in kKeypadMovement. Ctrl gives its one code; Alt gives no key
  // but still swallows the text.
  if (usage == UsageKeypad(5)) {
    press = {.key = m.ctrl && !m.alt ? Extended(kCtrlKeypad5) : std::string(),
             .swallowText = m.ctrl || m.alt};
    return true;
  }
  for (const auto& [keypad, grey] : kKeypadMovement) {
    if (keypad != usage) continue;
    const bool numLock = (mod & kModNumLock) != 0;
    if (m.alt) {
      press = {.key = {}, .swallowText = true};  // the BIOS builds a character code from these
    } else if (numLock == m.shift || m.ctrl) {
      // Num Lock and Shift both off or both on mean movement, and Ctrl means it regardless: with
      // both on, keypad 8 gives 72, as the Up arrow does. The pointer is used unchecked, so each
      // grey key in kKeypadMovement needs a row in kExtendedKeys.
      press = ExtendedPress(*FindCodes(grey, kExtendedKeys), m);
    } else {
      press = {};
    }
    return true;
  }
  return false;
}

// Alt with a character key gives its scan code; digits and - = their own.
int AltCode(KeyUsage usage) {
  // Usages run from 1 to 9 and then 0, as the codes do: Alt+1 gives 120 and Alt+0 gives 120 + 9 =
  // 129.
  if (usage >= kUsage1 && usage <= kUsage0) {
    return kAltDigitOne + (usage - kUsage1);
  }
  if (usage == kUsageMinus) return kAltMinus;
  if (usage == kUsageEquals) return kAltEquals;
  // A key without a row in kSetOneCodes would give -1 here, which Extended would send as a stray
  // byte, so a key added to IsCharacterKey needs a row there too.
  return SetOneScanCode(usage);
}

// Ctrl with a character key gives a control character, by the layout's key.
KeyPress CtrlPress(char32_t character) {
  // Ctrl+C gives 'c' - 'a' + 1 = 3. Ctrl+M gives 13 and Ctrl+[ gives 27, the same strings as Enter
  // and Escape.
  if (character >= U'a' && character <= U'z')
    return {Character(static_cast<char>(character - U'a' + 1))};
  switch (character) {
    case U'[':
      return {Character(27)};
    case U'\\':
      return {Character(28)};
    case U']':
      return {Character(29)};
    case U'6':
      return {Character(30)};
    case U'-':
      return {Character(31)};
    case U'2':
      return {Extended(kCtrlTwo)};
    case U' ':
      return {Character(' ')};
    default:
      return {};
  }
}

bool IsCharacterKey(KeyUsage usage) {
  return (usage >= UsageLetter('a') && usage <= kUsage0) ||
         (usage >= kUsageSpace && usage <= kUsageSlash) || usage == kUsageNonUsBackslash;
}

KeyPress CharacterPress(KeyUsage usage, char32_t character, const Modifiers& m) {
  KeyPress press;
  if (m.charAlt) {
    const int code = AltCode(usage);
    press.key = usage == kUsageSpace ? Character(' ') : Extended(code);
  } else if (m.charCtrl) {
    press = CtrlPress(character);
  }
  // Set last because CtrlPress replaces the whole press. With neither modifier the key stays empty
  // and the text event brings the character.
  press.swallowText = m.charAlt || m.charCtrl;
  return press;
}

bool IsLetterKey(KeyUsage usage) {
  return usage >= kUsageA && usage <= kUsageZ;
}

// The letter at a letter key's position, in capitals with Shift.
char PositionLetter(KeyUsage usage, uint16_t modifiers) {
  const char base = (modifiers & kModShift) != 0 ? 'A' : 'a';
  // The Y position is usage 28, so 28 - 4 = 24 steps from 'a' give 'y', whatever the layout puts
  // on the key.
  return static_cast<char>(base + (usage - kUsageA));
}

// The text a key press types, or its position's letter when the layout
// puts something other than a Latin letter on a letter key.
std::vector<std::string> KeysOfTyped(const std::string& text, char positionLetter) {
  const char32_t typed = OnlyCodePoint(text);
  // The Cyrillic letter U+043D typed on the Y key becomes "y", while ASCII punctuation or an
  // accented Latin letter is kept and goes through code page 437. A positionLetter of 0 turns the
  // replacement off.
  if (positionLetter != 0 && typed >= 0x80 && !IsLatinLetter(typed)) {
    return {Character(positionLetter)};
  }
  return KeysOfText(text.c_str());
}

}  // namespace

bool IsLatinLetter(char32_t c) {
  constexpr char32_t kTimes = 0xD7, kDivide = 0xF7;
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != kTimes && c != kDivide;  // Latin-1 to Extended-B
  return c >= 0x1E00 && c <= 0x1EFF;                                // Latin Extended Additional
}

int SetOneScanCode(KeyUsage usage) {
  for (const ScanPair& pair : kSetOneCodes) {
    if (pair.usage == usage) return pair.setOne;
  }
  return -1;
}

void ReadHeldKeys(const uint8_t* heldByUsage, int count, KeyTable& table) {
  // Start from nothing and then only set keys: if keys that are up wrote false, a released keypad
  // 8 could undo a held Up arrow, which shares code 72.
  ReleaseAllKeys(table);
  for (const ScanPair& pair : kSetOneCodes) {
    if (pair.usage < count && heldByUsage[pair.usage]) SetKeyHeld(table, pair.setOne, true);
  }
}

KeyPress MeaningOfKeyPress(KeyUsage usage, char32_t character, uint16_t modifiers) {
  const Modifiers m = ModifiersOf(modifiers);
  KeyPress press;
  // Each usage belongs to at most one of these steps; keys such as Caps Lock and Shift fall
  // through them all and give nothing.
  if (ControlKeyPress(usage, m, press)) return press;
  if (KeypadPress(usage, modifiers, m, press)) return press;
  if (const ExtendedCodes* codes = FindCodes(usage, kExtendedKeys)) return ExtendedPress(*codes, m);
  if (IsCharacterKey(usage)) return CharacterPress(usage, character, m);
  return {};
}

std::vector<std::string> KeysOfText(const char* utf8) {
  std::vector<std::string> keys;
  for (const char c : CodePage437FromUtf8(utf8)) keys.push_back(Character(c));
  return keys;
}

EventKeys KeysOfEvent(const KeyEvent& event, KeyEventFilter& filter) {
  EventKeys result;
  if (event.kind == KeyEvent::kPress) {
    KeyPress press = MeaningOfKeyPress(event.usage, event.layoutCharacter, event.modifiers);
    // Both filter fields are overwritten on every press, so nothing lingers from an earlier press
    // that brought no text event.
    filter.swallowText = press.swallowText;
    // AltGr's characters are the layout's own symbols, not letters to replace.
    const bool altGr = (event.modifiers & (kModRightAlt | kModAltGr)) != 0;
    filter.positionLetter =
        IsLetterKey(event.usage) && !altGr ? PositionLetter(event.usage, event.modifiers) : 0;
    // A held Alt+Enter switches once, not again on every auto-repeat.
    result.toggleFullScreen = press.toggleFullScreen && !event.repeat;
    if (!press.key.empty()) result.keys.push_back(std::move(press.key));
  } else if (event.kind == KeyEvent::kText) {
    // Alt+A has already given its scan code 30 at the press, so an "a" that follows as text is
    // dropped.
    if (!filter.swallowText) result.keys = KeysOfTyped(event.text, filter.positionLetter);
    // Cleared after one text event, so that later text arriving without a press of its own is
    // typed unchanged.
    filter.swallowText = false;
    filter.positionLetter = 0;
  } else {
    result.keys.emplace_back(kKeyCloseRequest);
  }
  return result;
}
