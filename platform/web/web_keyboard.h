// The page's keyboard events, relayed by the page (index.html) to the
// functions below, into the shared key table and key queue.
#pragma once

extern "C" {
// The page's buffers for the two strings of a key event (0: the code, 1: the
// key), kKeyTextBytes each, ended by a 0.
char* quenk_key_text(int which);
// A keydown: KeyboardEvent.code, .key, the BrowserModifier bits, and whether
// it is an auto-repeat. Returns kKeyPreventDefault and kKeyToggleFullScreen
// bits for the page.
int quenk_key_down(const char* code, const char* key, int modifiers, int repeat);
// A keyup; returns kKeyPreventDefault when the page should swallow it.
int quenk_key_up(const char* code, int modifiers);
// The page lost the focus or was hidden: no key stays held.
void quenk_release_keys();
}

inline constexpr int kKeyTextBytes = 64;
inline constexpr int kKeyPreventDefault = 1;
inline constexpr int kKeyToggleFullScreen = 2;
