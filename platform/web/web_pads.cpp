/*
 * Collects the pads the page reports and reads them in one go. The page calls quenk_pad once for
 * each pad, then quenk_read_pads, which maps the list under the core's lock and empties it for the
 * next round.
 */
#include "platform/web/web_pads.h"

#include <emscripten.h>

#include <vector>

#include "platform/backend.h"
#include "platform/input/pad_mapping.h"
#include "platform/web/page.h"

namespace {

constexpr float kAxisUnits = 1000.0F;

std::vector<PadState> given;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void quenk_pad(int buttons, int stickX, int stickY) {
  PadState pad;
  for (int button = 0; button < kPadButtons; ++button) {
    pad.pressed[button] = (buttons & (1 << button)) != 0;
  }
  // Thousandths to a fraction: 500 becomes 0.5, -1000 becomes -1.
  pad.stickX = static_cast<float>(stickX) / kAxisUnits;
  pad.stickY = static_cast<float>(stickY) / kAxisUnits;
  given.push_back(pad);
}

EMSCRIPTEN_KEEPALIVE void quenk_read_pads() {
  bool queued = false;
  {
    std::lock_guard guard(Core().lock);
    ReadPads(given, Core().pads, Core().padKeys, Core().queue);
    queued = KeysQueued(Core().queue);
  }
  given.clear();
  // A press typed a key: a game asleep until one wakes.
  if (queued) PageKeyQueued();
}
}
