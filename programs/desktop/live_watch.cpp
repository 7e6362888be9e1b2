#include "programs/desktop/live_watch.h"

#include <chrono>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/recording/catch_up.h"
#include "platform/recording/stream_format.h"

namespace {

// How long the window waits between two looks for the game's start.
constexpr int32_t kHeaderPollMs = 20;

// Before the game's start, the window is served and the viewer may leave
// with Escape or by closing it: true once they have.
bool ViewerLeftBeforeTheStart() {
  PauseBackendMs(kHeaderPollMs);
  for (std::string key = TakeKey(); !key.empty(); key = TakeKey()) {
    if (key == kKeyEscape || key == kKeyCloseRequest) return true;
  }
  return false;
}

}  // namespace

ReplayedGame WatchLiveGame(LiveFeed& feed) {
  ReplayedGame stopped;
  RecordingHeader header;
  std::string bytes;
  LiveAnswers started = LiveAnswers::NotYet;
  while ((started = feed.WaitHeader(bytes, stopped.reason, std::chrono::milliseconds(0))) ==
         LiveAnswers::NotYet) {
    if (!ViewerLeftBeforeTheStart()) continue;
    EndPlaybackEarly();
    stopped.reason = "ended by the viewer before the game began";
    return stopped;
  }
  if (started == LiveAnswers::Over || !DecodeStreamHeader(bytes, header, stopped.reason))
    return stopped;
  // The seam waits between two asks for a chunk, serving the window.
  LiveSource source{
      .moreAnswers =
          [&feed](std::string& append) {
            size_t waiting = 0;
            const LiveAnswers got = feed.NextChunk(append, waiting, std::chrono::milliseconds(0));
            if (got == LiveAnswers::Came) SetPlaybackSpeed(CatchUpSpeed(waiting));
            return got;
          },
      .end =
          [&feed](StreamEnd& end) {
            std::string why;
            const std::optional<std::string> endBytes = feed.TakeEnd(why);
            return endBytes && DecodeStreamEnd(*endBytes, end, why);
          },
  };
  SetPlaybackSpeed(CatchUpSpeed(0));
  SetPlaybackHeld(false);
  ReplayedGame replayed = ReplayLiveGame(header, PlaybackLimits{}, std::move(source));
  std::string why;
  if (!replayed.whole && !feed.TakeEnd(why) && !why.empty()) replayed.reason += " (" + why + ")";
  return replayed;
}
