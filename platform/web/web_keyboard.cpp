/*
 * Feeds the page's key events into the core along two paths: the table of held keys, and the queue
 * of typed keys. The page writes the code and the key into keyTexts, then calls quenk_key_down or
 * quenk_key_up; the answer's bits tell it what to do with the event.
 */
#include "platform/web/web_keyboard.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "platform/backend.h"
#include "platform/input/key_mapping.h"
#include "platform/web/page.h"
#include "platform/web/web_keys.h"

namespace {

std::array<uint8_t, kKeyUsages> heldByUsage{};
char keyTexts[2][kKeyTextBytes];
KeyEventFilter filter;

// Rebuilds the core's held keys from the whole usage table after each change. A code without a
// usage leaves both as they were.
void SetHeld(const char* code, bool held) {
  const KeyUsage usage = UsageOfCode(code);
  if (usage == kUsageNone) return;
  heldByUsage[usage] = held ? 1 : 0;
  std::lock_guard guard(Core().lock);
  ReadHeldKeys(heldByUsage.data(), kKeyUsages, Core().keys);
}

int PreventUnlessKept(const char* code, int modifiers) {
  return BrowserKeepsKey(code, modifiers) ? 0 : kKeyPreventDefault;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* quenk_key_text(int which) {
  return keyTexts[which == 0 ? 0 : 1];
}

EMSCRIPTEN_KEEPALIVE int quenk_key_down(const char* code, const char* key, int modifiers,
                                        int repeat) {
  SetHeld(code, true);
  int answer = PreventUnlessKept(code, modifiers);
  for (const KeyEvent& event : KeyEventsOfKeyDown(code, key, modifiers, repeat != 0)) {
    const EventKeys keys = KeysOfEvent(event, filter);
    if (keys.toggleFullScreen) answer |= kKeyToggleFullScreen;
    if (keys.keys.empty()) continue;
    {
      std::lock_guard guard(Core().lock);
      for (const std::string& typed : keys.keys) PushKey(Core().queue, typed);
    }
    // Wakes a game asleep in PageSleepUntilKey, after the lock is released and the keys are in the
    // queue.
    PageKeyQueued();
  }
  return answer;
}

EMSCRIPTEN_KEEPALIVE int quenk_key_up(const char* code, int modifiers) {
  SetHeld(code, false);
  return PreventUnlessKept(code, modifiers);
}

EMSCRIPTEN_KEEPALIVE void quenk_release_keys() {
  heldByUsage.fill(0);
  std::lock_guard guard(Core().lock);
  ReleaseAllKeys(Core().keys);
}
}
