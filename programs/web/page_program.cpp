#include "programs/web/page_program.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "game/daily_challenge.h"
#include "game/game_recording.h"
#include "game/run_program.h"
#include "platform/platform.h"
#include "platform/recording/catch_up.h"
#include "platform/recording/recording_format.h"
#include "platform/recording/stream_format.h"
#include "platform/recording/stream_pieces.h"
#include "platform/web/page_live.h"
#include "platform/web/page_recordings.h"
#include "platform/web/web_backend.h"
#include "programs/web/last_game.h"

namespace {

constexpr int32_t kLastScreenPollMs = 50;

std::string dailyDay;
std::string watchFile;
bool watchLive = false;

// C's files, not streams: streams would add their locales to the download.
bool ReadFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool whole = std::ferror(file) == 0;
  std::fclose(file);
  return whole;
}

int PlayRecordingEveryGame() {
  if (!dailyDay.empty()) StartDailyChallenge(dailyDay);
  RecordEveryGame(KeepLastGame);
  StreamEveryGame({[](std::string header) { PageStreamPiece(PageLiveKind::Header, header); },
                   [](std::string chunk) { PageStreamPiece(PageLiveKind::Chunk, chunk); },
                   [](std::string end) { PageStreamPiece(PageLiveKind::End, end); }});
  return RunProgram();
}

// A live game's event that ended its stream (--live), kept for the stream's end.
PageLiveEvent streamEnd;

std::string LiveClosedReason() {
  return streamEnd.kind == PageLiveKind::Closed ? streamEnd.bytes : "";
}

WatchedRecording WatchedOf(const ReplayedGame& replayed) {
  WatchedRecording watched{replayed.whole, PlaybackEndedByViewer(), replayed.reason, replayed.score,
                           replayed.stage, replayed.ticks,          replayed.day};
  const std::string closed = LiveClosedReason();
  if (!watched.whole && !closed.empty()) watched.reason += " (" + closed + ")";
  return watched;
}

int ExitStatusOf(const WatchedRecording& watched) {
  return watched.whole || watched.endedByViewer ? 0 : 1;
}

// A replay stopped before the game's end: the game's stack cannot unwind
// here, so the program ends where it stands.
[[noreturn]] void WatchStopped(const ReplayedGame& replayed) {
  const WatchedRecording watched = WatchedOf(replayed);
  PageReplayEnded(watched);
  EndWebProgramAsleep(ExitStatusOf(watched));
}

// The recording shown at real speed, as the desktop's --replay shows it; the
// viewer's keys (space, F, Escape) reach the playback through the key queue.
// A game replayed whole keeps its last screen until a key.
int WatchRecording() {
  OpenCellScreen();
  SetPlaybackSpeed(1);
  SetPlaybackHeld(false);
  WatchedRecording watched;
  std::string bytes;
  if (!ReadFile(watchFile, bytes)) {
    watched.reason = "the recording could not be read";
  } else {
    Recording recording;
    std::string reason;
    if (DecodeRecording(bytes, recording, reason)) PageReplayStarted(recording.header.day);
    SetReplayStoppedHandler(WatchStopped);
    watched = WatchedOf(ReplayGame(bytes, PlaybackLimits{}));
  }
  PageReplayEnded(watched);
  if (watched.whole) {
    while (TakeKey().empty()) PauseMs(kLastScreenPollMs);
  }
  return ExitStatusOf(watched);
}

// The live game's next chunk, taken as the playback reaches the end of the
// answers so far (until it comes, the seam serves the page and the viewer's
// keys); the event that ends the stream is kept for LiveEnd.
LiveAnswers MoreLiveAnswers(std::string& append) {
  if (!PageLiveEventCame()) return LiveAnswers::NotYet;
  PageLiveEvent event = PageNextLiveEvent();
  if (event.kind != PageLiveKind::Chunk) {
    streamEnd = std::move(event);
    return LiveAnswers::Over;
  }
  append += event.bytes;
  SetPlaybackSpeed(CatchUpSpeed(PageLiveChunksWaiting()));
  return LiveAnswers::Came;
}

bool LiveEnd(StreamEnd& end) {
  std::string reason;
  return streamEnd.kind == PageLiveKind::End && DecodeStreamEnd(streamEnd.bytes, end, reason);
}

// A game played elsewhere, followed as the page's script hands its events
// over: replayed from its start as fast as it goes, then at the player's
// pace; the account and the last screen as for a recording.
int WatchLiveGame() {
  OpenCellScreen();
  SetPlaybackSpeed(1);
  SetPlaybackHeld(false);
  WatchedRecording watched;
  const PageLiveEvent first = PageNextLiveEvent();
  RecordingHeader header;
  if (first.kind == PageLiveKind::Closed) {
    watched.reason = first.bytes;
  } else if (first.kind != PageLiveKind::Header) {
    watched.reason = "the live game began without its header";
  } else if (DecodeStreamHeader(first.bytes, header, watched.reason)) {
    PageReplayStarted(header.day);
    SetReplayStoppedHandler(WatchStopped);
    watched = WatchedOf(ReplayLiveGame(header, PlaybackLimits{}, {MoreLiveAnswers, LiveEnd}));
  }
  PageReplayEnded(watched);
  if (watched.whole) {
    while (TakeKey().empty()) PauseMs(kLastScreenPollMs);
  }
  return ExitStatusOf(watched);
}

}  // namespace

void ChoosePageProgram(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool valued = i + 1 < argc;
    int64_t number = 0;
    if (option == "--daily" && valued && DayNumber(argv[i + 1], number)) {
      dailyDay = argv[++i];
    } else if (option == "--replay" && valued) {
      watchFile = argv[++i];
    } else if (option == "--live") {
      watchLive = true;
    } else {
      // Not printf: its formatting would add its floating point to the download.
      std::fputs("quenk: the page's argument is not understood: ", stderr);
      std::fputs(argv[i], stderr);
      std::fputs("\n", stderr);
    }
  }
}

int RunPageProgram() {
  if (watchLive) return WatchLiveGame();
  return watchFile.empty() ? PlayRecordingEveryGame() : WatchRecording();
}
