// SDL 2.26's Wayland driver (Debian 12's) can read the keymap of a keyboard
// that appears while the game runs (a virtual or on-screen keyboard, one
// plugged in later) when its modifiers arrive before its keymap, while the
// keymap is still null: a segmentation fault inside libxkbcommon. Later SDL
// releases check first. The program defines the libxkbcommon functions SDL calls
// with a keymap or a state, which the dynamic linker then binds SDL to
// ahead of the library's (SDL links libxkbcommon directly): with a null one
// they answer "no symbols, nothing changed"; otherwise they hand over to
// libxkbcommon's own.
#pragma once

// Keeps the guard linked into the program; does nothing else.
void KeepXkbGuard();
