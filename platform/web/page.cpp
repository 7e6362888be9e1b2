#include "platform/web/page.h"

#include <emscripten.h>

namespace {

// Quenk is the page's own object (index.html).
EM_JS(void, quenk_page_beep, (), { Quenk.beep(); });
EM_JS(void, quenk_page_started, (), { Quenk.started(); });
EM_JS(void, quenk_page_ended, (int status), { Quenk.ended(status); });
EM_JS(void, quenk_page_pause, (int ms), { Quenk.paused(ms); });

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

void PagePause(int32_t ms) {
  quenk_page_pause(ms);
}
