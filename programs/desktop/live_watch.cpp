/*
 * Waits on the feed for a header, then replays the game through two callbacks that draw its chunks
 * and its end from that same feed. The speed is chosen anew with each chunk from what is still
 * waiting.
 */
#include "programs/desktop/live_watch.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/recording/catch_up.h"
#include "platform/recording/stream_format.h"

ReplayedGame WatchLiveGame(LiveFeed& feed) {
  ReplayedGame stopped;
  RecordingHeader header;
  const std::optional<std::string> bytes = feed.WaitHeader(stopped.reason);
  if (!bytes || !DecodeStreamHeader(*bytes, header, stopped.reason)) return stopped;
  LiveSource source{
      .moreAnswers =
          [&feed](std::string& append) {
            size_t waiting = 0;
            if (!feed.NextChunk(append, waiting)) return false;
            SetPlaybackSpeed(CatchUpSpeed(waiting));
            return true;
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
  // The feed's own reason is added only when the replay fell short, no end can be taken and the
  // feed gives one.
  if (!replayed.whole && !feed.TakeEnd(why) && !why.empty()) replayed.reason += " (" + why + ")";
  return replayed;
}
