/*
 * Passes a live game's events between the page's script and the game; a wait polls the script and
 * sleeps between looks, so the browser can run meanwhile.
 */
#include "platform/web/page_live.h"

#include <emscripten.h>

#include "platform/backend.h"
#include "platform/web/canvas_presenter.h"

namespace {

// How often the game looks for the next event while none has come.
constexpr int kLiveWaitMs = 50;

// clang-format off
EM_JS(int, quenk_live_kind, (), {
  return QuenkLive.nextKind();
});
EM_JS(int, quenk_live_size, (), {
  return QuenkLive.nextSize();
});
EM_JS(void, quenk_live_take, (char* to), {
  HEAPU8.set(QuenkLive.take(), to);
});
EM_JS(int, quenk_live_chunks_waiting, (), {
  return QuenkLive.chunksWaiting();
});
// The slice is a copy, so the page may keep the bytes after the caller's string is gone.
EM_JS(void, quenk_live_piece, (int kind, const char* bytes, int size), {
  QuenkLive.fromGame(kind, HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

}  // namespace

PageLiveEvent PageNextLiveEvent() {
  int kind = 0;
  // Kind 0 means no event yet; drawing on each round keeps the canvas current during the wait.
  while ((kind = quenk_live_kind()) == 0) {
    PresentChangedRows(Core());
    emscripten_sleep(kLiveWaitMs);
  }
  PageLiveEvent event;
  event.kind = static_cast<PageLiveKind>(kind);
  // The copy into the buffer checks no bound, so the size must be set first.
  event.bytes.resize(static_cast<size_t>(quenk_live_size()));
  quenk_live_take(event.bytes.data());
  return event;
}

bool PageLiveEventCame() {
  return quenk_live_kind() != 0;
}

size_t PageLiveChunksWaiting() {
  return static_cast<size_t>(quenk_live_chunks_waiting());
}

void PageStreamPiece(PageLiveKind kind, const std::string& bytes) {
  quenk_live_piece(static_cast<int>(kind), bytes.data(), static_cast<int>(bytes.size()));
}
