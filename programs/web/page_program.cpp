#include "programs/web/page_program.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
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

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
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
