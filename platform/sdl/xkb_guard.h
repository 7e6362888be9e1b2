// SDL 2.26's Wayland driver (Debian 12's) hands libxkbcommon what it cannot
// take for a keyboard that appears while the game runs (a virtual or
// on-screen keyboard, one plugged in later):
// - a key held as the keyboard enters is looked up in layout
//   XKB_LAYOUT_INVALID, which Debian 12's libxkbcommon (1.5) wraps past the
//   key's layouts: a segmentation fault inside libxkbcommon, seen under sway
//   with wtype. Such a layout is wrapped here as libxkbcommon 1.10 does.
// - modifiers that come before the keymap meet a null state (SDL 2.32
//   checks first): a null keymap or state has no symbols and changes nothing.
// The program defines the libxkbcommon functions SDL calls with a keymap or
// a state, and the dynamic linker binds SDL to them ahead of the library's
// (Debian's SDL links libxkbcommon directly); they hand over to
// libxkbcommon's own.
#pragma once

// Keeps the guard linked into the program; does nothing else.
void KeepXkbGuard();
