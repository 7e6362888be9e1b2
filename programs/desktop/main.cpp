// Quenk: the game on the SDL2 display. The display and the keyboard stay on
// the main thread; the game runs on its own. The options are answered before
// any display is opened.
#include "game/flow.h"
#include "game/hiscore_file.h"
#include "platform/sdl/sdl_backend.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/data_folder.h"

int main(int argc, char* argv[]) {
  const CommandLine command = ReadCommandLine(argc, argv);
  if (!command.play) return AnswerCommandLine(command);
  if (!EnterDataFolder(command)) return kNoDataFolderStatus;
  SetScoreNotKeptReport(ReportScoreNotKept);
  return RunWithSdlBackend(RunProgram, SaveRunningBestScore, command.startWindowed);
}
