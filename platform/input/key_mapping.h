// How the keyboard reaches the game, for both real backends: held keys by PC
// scan code (set 1) and typed keys as the strings the PC BIOS gives, from
// keys named by their USB HID usage. Plain functions, no window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/key_identity.h"
#include "platform/input/key_table.h"

// The set-1 scan code of the key at this position, or -1 when the PC
// keyboard has none. The grey arrows and the keypad share their codes.
int SetOneScanCode(KeyUsage usage);

// Fills the table from an array of held keys indexed by usage (`count`
// entries): a scan code is held while any key having it is held.
void ReadHeldKeys(const uint8_t* heldByUsage, int count, KeyTable& table);

// What one press (or auto-repeat) of a key means.
struct KeyPress {
  std::string key;                // for the key queue; empty when none
  bool swallowText = false;       // the text input this press also makes is no key
  bool toggleFullScreen = false;  // Alt+Enter
};

// Keys with a character normally come from text input and give no key here;
// keys without one, and keys combined with Ctrl or left Alt, do. `character`
// is the unshifted character the layout puts on the key, which Ctrl uses.
KeyPress MeaningOfKeyPress(KeyUsage usage, char32_t character, uint16_t modifiers);

// The keys one keyboard or window event adds to the queue, in order: key
// presses and their auto-repeats, text input, and the window's close request.
struct EventKeys {
  std::vector<std::string> keys;
  bool toggleFullScreen = false;
};

// Remembers across events whether the last key press swallows its text, and
// the letter of its position when it was a letter key: a layout whose letter
// keys type no Latin letter (Cyrillic, Greek ...) types that letter instead,
// so Y and N answer wherever they sit.
struct KeyEventFilter {
  bool swallowText = false;
  char positionLetter = 0;
};

// Whether `c` is a letter of the Latin alphabet, with or without accents.
bool IsLatinLetter(char32_t c);

EventKeys KeysOfEvent(const KeyEvent& event, KeyEventFilter& filter);

// The keys typed as text input: one key per code-page-437 character;
// characters code page 437 lacks are dropped.
std::vector<std::string> KeysOfText(const char* utf8);
