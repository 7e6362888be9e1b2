#include "platform/web/web_backend.h"

#include <emscripten.h>

#include "platform/backend.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/file_store.h"
#include "platform/web/page.h"

namespace {

constexpr double kMsPerSecond = 1000.0;
// The title polls the keys every 10 ms; the store is looked at less often.
constexpr double kStoreCheckMs = 250.0;
double lastStoreCheckMs = 0.0;

void SaveFilesNowAndThen() {
  const double now = emscripten_get_now();
  if (now - lastStoreCheckMs < kStoreCheckMs) return;
  lastStoreCheckMs = now;
  SaveFileStoreIfChanged();
}

// The page is up before the program starts, so there is nothing to wait for;
// the first pause shows the cleared screen.
void Open() {}

// The browser draws and takes events only while the game waits: every
// pause shows what changed, stores what changed (looking every 250 ms),
// then yields to the page.
void Pause(int32_t ms) {
  PresentChangedRows(Core());
  SaveFilesNowAndThen();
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
  SaveFileStoreIfChanged();
  PageGameEnded(status);
  return status;
}
