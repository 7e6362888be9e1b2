// Quenk: the game on the SDL2 display, all on the main thread: the game
// serves the display and the keyboard in its pauses. The options are answered, and
// a recording to watch or verify is read, before any display is opened.
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "game/best_score.h"
#include "game/daily_challenge.h"
#include "game/game_recording.h"
#include "game/run_program.h"
#include "platform/platform.h"
#include "platform/saves/new_game_file.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/title_note.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/data_folder.h"
#include "programs/desktop/live_commands.h"
#include "programs/desktop/recording_files.h"
#include "programs/desktop/server_commands.h"
#include "programs/desktop/verify_file.h"

namespace {

constexpr int kFailedStatus = 1;
constexpr int32_t kLastScreenPollMs = 50;

std::string watched;  // the recording --replay shows
std::optional<RecordingFiles> recordingFiles;

int Fail(const std::string& message) {
  std::fprintf(stderr, "quenk: %s\n", message.c_str());
  return kFailedStatus;
}

// The game as it was played; its last screen stays until a key.
int WatchRecording() {
  OpenCellScreen();
  SetPlaybackSpeed(1);
  SetPlaybackHeld(false);
  const ReplayedGame replayed = ReplayGame(watched, PlaybackLimits{});
  if (PlaybackEndedByViewer()) return 0;
  if (!replayed.whole) return Fail(replayed.reason);
  while (TakeKey().empty()) PauseMs(kLastScreenPollMs);
  return 0;
}

int Watch(const CommandLine& command) {
  std::string reason;
  Recording recording;
  if (!ReadRecordingFile(command.replayPath, watched, reason)) return Fail(reason);
  if (!DecodeRecording(watched, recording, reason)) {
    return Fail(ShownName(command.replayPath) + ": " + reason);
  }
  const std::string& day = recording.header.day;
  SetTitleNote(day.empty() ? "replay" : "replay of the daily challenge " + day);
  return RunWithSdlBackend(WatchRecording, nullptr, command.startWindowed);
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// A recording that could not be kept is said before the game, not after it.
bool RecordingRefused(const CommandLine& command) {
  const std::string& path = command.recordPath;
  std::string reason;
  if (path.empty()) return false;
  if (!command.force && Exists(path)) {
    Fail(ShownName(path) + " is there (--force replaces it)");
    return true;
  }
  if (!MayMakeNewGameFile(path, reason)) {
    Fail("cannot save the recording " + ShownName(path) + ": " + reason);
    return true;
  }
  return false;
}

// A path named on the command line, as seen from where the program started:
// the data folder it then enters does not change what it names.
std::string FromStartFolder(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char* folder = getcwd(nullptr, 0);
  const std::string whole = folder ? std::string(folder) + "/" + path : path;
  std::free(folder);
  return whole;
}

int Play(const CommandLine& command) {
  if (RecordingRefused(command)) return kFailedStatus;
  std::string recordPath = FromStartFolder(command.recordPath);
  if (!EnterDataFolder(command)) return kNoDataFolderStatus;
  SetScoreNotKeptReport(ReportScoreNotKept);
  if (command.daily) {
    const std::string day = UtcDay(std::time(nullptr));
    StartDailyChallenge(day);
    SetTitleNote("daily challenge " + day);
    if (recordPath.empty()) recordPath = DailyRecordingPath(day);
  }
  if (!recordPath.empty()) {
    recordingFiles.emplace(recordPath, command.force);
    RecordEveryGame([](std::string recording) { recordingFiles->Save(recording); });
  } else if (!command.streamUrl.empty()) {
    RecordEveryGame([](std::string) {});  // only sent
  }
  StartStreaming(command);
  const int status = RunWithSdlBackend(RunProgram, SaveRunningBestScore, command.startWindowed);
  FinishStreaming();
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  const CommandLine command = ReadCommandLine(argc, argv);
  if (!command.play) return AnswerCommandLine(command);
  if (!command.verifyPath.empty()) return VerifyFile(command.verifyPath);
  if (!command.submitUrl.empty()) return RunSubmit(command);
  if (command.player) return RunPlayer(command);
  if (!command.replayPath.empty()) return Watch(command);
  if (!command.watchUrl.empty()) return WatchLive(command);
  return Play(command);
}
