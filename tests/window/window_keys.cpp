/*
 * Sends the server only the differences between the keys wanted and those already down. `held`
 * records what was sent, so the caller must pass the same one each time.
 */
#include "tests/window/window_keys.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// In the order of kPlayerScanCodes: up, down, left, right, space.
constexpr std::array<KeySym, kPlayerScanCodes.size()> kKeySyms = {XK_Up, XK_Down, XK_Left, XK_Right,
                                                                  XK_space};

}  // namespace

void HoldKeys(Display* display, const HeldKeys& wanted, HeldKeys& held) {
  bool sent = false;
  for (size_t key = 0; key < kKeySyms.size(); ++key) {
    if (wanted.down[key] == held.down[key]) continue;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, kKeySyms[key]), wanted.down[key],
                      CurrentTime);
    held.down[key] = wanted.down[key];
    sent = true;
  }
  // Xlib buffers requests; without the flush the keys could wait for a later call.
  if (sent) XFlush(display);
}

void ReleaseKeys(Display* display, HeldKeys& held) {
  // Nothing is wanted down, so just the keys still held get a release.
  HoldKeys(display, HeldKeys{}, held);
}
