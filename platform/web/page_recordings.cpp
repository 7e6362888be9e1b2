/*
 * Tells the page's Quenk object of recordings kept and watched. The two notes that follow a game
 * or a replay draw the changed cells first. Strings go over as pointers that the script decodes
 * during the call, so they need to live no longer than that.
 */
#include "platform/web/page_recordings.h"

#include <emscripten.h>

#include "platform/backend.h"
#include "platform/web/canvas_presenter.h"

namespace {

// clang-format off
EM_JS(void, quenk_page_game_recorded, (const char* day, int score), {
  Quenk.gameRecorded(UTF8ToString(day), score);
});
EM_JS(void, quenk_page_replay_started, (const char* day), {
  Quenk.replayStarted(UTF8ToString(day));
});
// The flags arrive as 0 or 1 and become booleans here. ticks is a double because a JavaScript
// number holds whole numbers exactly up to 2^53, far beyond an int.
EM_JS(void, quenk_page_replay_ended, (int whole, int endedByViewer, const char* reason,
                                      int score, int stage, double ticks, const char* day), {
  Quenk.replayEnded({ whole: whole !== 0, endedByViewer: endedByViewer !== 0,
                      reason: UTF8ToString(reason), score: score, stage: stage, ticks: ticks,
                      day: UTF8ToString(day) });
});
// clang-format on

}  // namespace

void PageGameRecorded(const std::string& day, int32_t score) {
  PresentChangedRows(Core());
  quenk_page_game_recorded(day.c_str(), score);
}

void PageReplayStarted(const std::string& day) {
  quenk_page_replay_started(day.c_str());
}

void PageReplayEnded(const WatchedRecording& watched) {
  PresentChangedRows(Core());
  quenk_page_replay_ended(watched.whole ? 1 : 0, watched.endedByViewer ? 1 : 0,
                          watched.reason.c_str(), watched.score, watched.stage,
                          static_cast<double>(watched.ticks), watched.day.c_str());
}
