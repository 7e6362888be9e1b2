#include "platform/web/web_backend.h"

#include <emscripten.h>

#include "platform/backend.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/file_store.h"
#include "platform/web/page.h"

namespace {

constexpr double kMsPerSecond = 1000.0;
// The page is up before the program starts, so there is nothing to wait for;
// the first pause shows the cleared screen.
void Open() {}

// The browser draws and takes events only while the game waits: every
// pause shows what changed, then yields to the page.
void Pause(int32_t ms) {
  PresentChangedRows(Core());
  PagePause(ms);
  emscripten_sleep(ms > 0 ? ms : 0);
}

double ClockSeconds() {
  return emscripten_get_now() / kMsPerSecond;
}

}  // namespace

int RunWithWebBackend(int (*program)()) {
  OpenFileStore();
  UseBackend(Backend{.open = Open, .pause = Pause, .clockSeconds = ClockSeconds, .beep = PageBeep});
  PageGameStarted();
  const int status = program();
  PresentChangedRows(Core());
  PageGameEnded(status);
  return status;
}
