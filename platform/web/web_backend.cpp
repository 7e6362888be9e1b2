#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/file_store.h"
#include "platform/web/page.h"

namespace {

constexpr double kMsPerSecond = 1000.0;
int32_t lastPauseMs = 0;
// The page is up before the program starts, so there is nothing to wait for;
// the first pause shows the cleared screen.
void Open() {}

// Draws what changed; the page hears of a new picture (its text is read out).
void Present() {
  if (PresentChangedRows(Core())) PageScreenDrawn();
}

// The browser draws and takes events only while the game waits: every
// pause shows what changed, then yields to the page.
void Pause(int32_t ms) {
  Present();
  PagePause(ms);
  lastPauseMs = ms;
  // A timer may wake a little early by the page's clock; a recording's
  // clock must see every pause whole, as its replay checks.
  const double end = emscripten_get_now() + (ms > 0 ? ms : 0);
  do {
    emscripten_sleep(static_cast<unsigned>(std::ceil(std::max(0.0, end - emscripten_get_now()))));
  } while (emscripten_get_now() < end);
  PagePauseEnds();
}

// Nothing changes while the game sleeps until a key (each save has stored
// its file before it returned).
void WaitForKey() {
  bool queued = false;
  {
    std::lock_guard guard(Core().lock);
    queued = KeysQueued(Core().queue);
  }
  if (!queued) PageSleepUntilKey(lastPauseMs);
}

// A promise never kept: the stack stays unwound for good.
// clang-format off
EM_ASYNC_JS(void, quenk_page_sleep_for_good, (), { await new Promise(function() {}); });
// clang-format on

double ClockSeconds() {
  return emscripten_get_now() / kMsPerSecond;
}

}  // namespace

int RunWithWebBackend(int (*program)()) {
  OpenFileStore();
  UseBackend(Backend{.open = Open,
                     .pause = Pause,
                     .clockSeconds = ClockSeconds,
                     .beep = PageBeep,
                     .waitForKey = WaitForKey});
  PageGameStarted();
  const int status = program();
  Present();
  PageGameEnded(status);
  return status;
}

void EndWebProgramAsleep(int status) {
  Present();
  PageGameEnded(status);
  for (;;) quenk_page_sleep_for_good();
}
