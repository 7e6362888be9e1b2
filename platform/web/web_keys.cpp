/*
 * Translates the browser's key events into the shared key identity. A code is looked up by name
 * first and by pattern second; the key string supplies the character, and the modifier bits are
 * mapped one by one. The functions keep no state, so the same event gives the same result each
 * time.
 */
#include "platform/web/web_keys.h"

#include <string>
#include <utility>

#include "platform/code_page_437.h"

namespace {

struct CodeName {
  std::string_view code;
  KeyUsage usage;
};

// The codes of the keys whose names are no pattern (KeyA, Digit1, F1 and
// Numpad1 are read by pattern).
constexpr CodeName kCodeNames[] = {
    {"Enter", kUsageEnter},
    {"Escape", kUsageEscape},
    {"Backspace", kUsageBackspace},
    {"Tab", kUsageTab},
    {"Space", kUsageSpace},
    {"Minus", kUsageMinus},
    {"Equal", kUsageEquals},
    {"BracketLeft", kUsageLeftBracket},
    {"BracketRight", kUsageRightBracket},
    {"Backslash", kUsageBackslash},
    {"Semicolon", kUsageSemicolon},
    {"Quote", kUsageApostrophe},
    {"Backquote", kUsageGrave},
    {"Comma", kUsageComma},
    {"Period", kUsagePeriod},
    {"Slash", kUsageSlash},
    {"CapsLock", kUsageCapsLock},
    {"PrintScreen", kUsagePrintScreen},
    {"ScrollLock", kUsageScrollLock},
    {"Pause", kUsagePause},
    {"Insert", kUsageInsert},
    {"Home", kUsageHome},
    {"PageUp", kUsagePageUp},
    {"Delete", kUsageDelete},
    {"End", kUsageEnd},
    {"PageDown", kUsagePageDown},
    {"ArrowRight", kUsageRight},
    {"ArrowLeft", kUsageLeft},
    {"ArrowDown", kUsageDown},
    {"ArrowUp", kUsageUp},
    {"NumLock", kUsageNumLock},
    {"NumpadDivide", kUsageKeypadDivide},
    {"NumpadMultiply", kUsageKeypadMultiply},
    {"NumpadSubtract", kUsageKeypadMinus},
    {"NumpadAdd", kUsageKeypadPlus},
    {"NumpadEnter", kUsageKeypadEnter},
    {"NumpadDecimal", kUsageKeypadPeriod},
    {"IntlBackslash", kUsageNonUsBackslash},
    {"ContextMenu", kUsageApplication},
    {"ControlLeft", kUsageLeftCtrl},
    {"ShiftLeft", kUsageLeftShift},
    {"AltLeft", kUsageLeftAlt},
    {"MetaLeft", kUsageLeftGui},
    {"ControlRight", kUsageRightCtrl},
    {"ShiftRight", kUsageRightShift},
    {"AltRight", kUsageRightAlt},
    {"MetaRight", kUsageRightGui},
};

constexpr int kFunctionKeys = 12;

// The number after `prefix` in `code`, or -1 when `code` is not prefix + number.
int NumberAfter(std::string_view code, std::string_view prefix) {
  // At least one and at most two characters may follow the prefix, which also keeps the number
  // below 100. "F12" gives 12, "F" and "F123" give -1.
  if (!code.starts_with(prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2)
    return -1;
  int number = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The ranges are checked here because NumberAfter accepts any one or two digits: "Digit12" reads
// as 12 and is turned down, then fails the other patterns and ends as kUsageNone.
KeyUsage PatternUsage(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return UsageLetter(static_cast<char>(code[3] - 'A' + 'a'));
  if (const int digit = NumberAfter(code, "Digit"); digit >= 0 && digit <= 9)
    return UsageDigit(digit);
  if (const int digit = NumberAfter(code, "Numpad"); digit >= 0 && digit <= 9)
    return UsageKeypad(digit);
  if (const int n = NumberAfter(code, "F"); n >= 1 && n <= kFunctionKeys) return UsageF(n);
  return kUsageNone;
}

// Touches ASCII capitals only; other characters come back unchanged.
char32_t LowerCase(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

}  // namespace

KeyUsage UsageOfCode(std::string_view code) {
  for (const CodeName& name : kCodeNames) {
    if (name.code == code) return name.usage;
  }
  return PatternUsage(code);
}

// Each browser bit adds its flags on its own, so Shift with Ctrl (1 | 2 = 3) gives the left Shift
// and left Ctrl flags together. The Meta bit has no entry and is dropped.
uint16_t KeyModifiersOfBrowser(int browserModifiers) {
  constexpr std::pair<int, uint16_t> kFlags[] = {
      {kBrowserShift, kModLeftShift}, {kBrowserCtrl, kModLeftCtrl},
      {kBrowserAlt, kModLeftAlt},     {kBrowserAltGraph, kModRightAlt | kModAltGr},
      {kBrowserNumLock, kModNumLock},
  };
  uint16_t modifiers = kModNone;
  for (const auto& [browser, flags] : kFlags) {
    if ((browserModifiers & browser) != 0) modifiers |= flags;
  }
  return modifiers;
}

std::vector<KeyEvent> KeyEventsOfKeyDown(std::string_view code, std::string_view key,
                                         int browserModifiers, bool repeat) {
  const char32_t character = OnlyCodePoint(key);  // 0 for a key's name
  KeyEvent press;
  press.usage = UsageOfCode(code);
  // The character without its case, and only for ASCII: "A" typed with Shift gives 'a', "é" gives
  // 0.
  press.layoutCharacter = character < 0x80 ? LowerCase(character) : 0;
  press.modifiers = KeyModifiersOfBrowser(browserModifiers);
  press.repeat = repeat;
  std::vector<KeyEvent> events{press};
  // Control characters, the delete character and the 0 of a named key type nothing, so "Enter"
  // makes a press alone. "A" makes a press and then a text event that keeps the capital, and "é"
  // makes a text event too.
  if (character >= U' ' && character != 0x7F) {
    KeyEvent text;
    text.kind = KeyEvent::kText;
    text.text = std::string(key);
    events.push_back(std::move(text));
  }
  return events;
}

bool BrowserKeepsKey(std::string_view code, int browserModifiers) {
  // AltGr is left out because Windows reports it as Ctrl with Alt; without this test, characters
  // typed with AltGr would go to the browser as shortcuts.
  if ((browserModifiers & (kBrowserCtrl | kBrowserMeta)) != 0 &&
      (browserModifiers & kBrowserAltGraph) == 0)
    return true;
  const KeyUsage usage = UsageOfCode(code);
  // A range test works because the HID usages of F1 to F12 follow one another.
  return usage >= kUsageF1 && usage <= kUsageF12;
}
