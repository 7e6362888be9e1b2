#include "programs/web/page_program.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/daily_challenge.h"
#include "game/flow.h"
#include "game/game_recording.h"
#include "platform/platform.h"
#include "platform/recording/recording_format.h"
#include "platform/web/page_recordings.h"
#include "programs/web/last_game.h"

namespace {

constexpr int32_t kLastScreenPollMs = 50;

std::string dailyDay;
std::string watchFile;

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
  return RunProgram();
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
    const ReplayedGame replayed = ReplayGame(bytes, PlaybackLimits{});
    watched = {replayed.whole, PlaybackEndedByViewer(), replayed.reason, replayed.score,
               replayed.stage, replayed.ticks,          replayed.day};
  }
  PageReplayEnded(watched);
  if (watched.whole) {
    while (TakeKey().empty()) PauseMs(kLastScreenPollMs);
  }
  return watched.whole || watched.endedByViewer ? 0 : 1;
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
    } else {
      std::fprintf(stderr, "quenk: the page's argument \"%s\" is not understood\n", argv[i]);
    }
  }
}

int RunPageProgram() {
  return watchFile.empty() ? PlayRecordingEveryGame() : WatchRecording();
}
