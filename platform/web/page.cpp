/*
 * Forwards each call to the page's Quenk object. All but one are plain calls that return at once.
 */
#include "platform/web/page.h"

#include <emscripten.h>

namespace {

// Quenk is the page's own object (index.html).
EM_JS(void, quenk_page_beep, (), { Quenk.beep(); });
EM_JS(void, quenk_page_started, (), { Quenk.started(); });
EM_JS(void, quenk_page_ended, (int status), { Quenk.ended(status); });
EM_JS(void, quenk_page_screen_drawn, (), { Quenk.screenDrawn(); });
EM_JS(void, quenk_page_pause, (int ms), { Quenk.paused(ms); });
EM_JS(void, quenk_page_pause_ends, (), { Quenk.pauseEnds(); });
// The one call that waits: Asyncify unwinds the program's stack until the promise settles, so the
// page's events run meanwhile. Other exported functions can therefore be entered while the caller
// of PageSleepUntilKey is still suspended.
EM_ASYNC_JS(void, quenk_page_sleep_until_key, (int ms), { await Quenk.sleepUntilKey(ms); });
EM_JS(void, quenk_page_key_queued, (), { Quenk.keyQueued(); });

}  // namespace

void PageBeep() {
  quenk_page_beep();
}

void PageGameStarted() {
  quenk_page_started();
}

void PageGameEnded(int status) {
  quenk_page_ended(status);
}

void PageScreenDrawn() {
  quenk_page_screen_drawn();
}

void PagePause(int32_t ms) {
  quenk_page_pause(ms);
}

void PagePauseEnds() {
  quenk_page_pause_ends();
}

void PageSleepUntilKey(int32_t ms) {
  quenk_page_sleep_until_key(ms);
}

void PageKeyQueued() {
  quenk_page_key_queued();
}
