/*
 * Runs the score server commands and turns their results into printed text and an exit status.
 * Both enter the data folder before working on the player line, and everything but a failure to
 * enter it is reported through Print.
 */
#include "programs/desktop/server_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/recording/recording_format.h"
#include "programs/desktop/data_folder.h"
#include "programs/desktop/player_command.h"
#include "programs/desktop/recording_files.h"
#include "programs/desktop/submit_run.h"

namespace {

int Print(const CommandResult& result) {
  std::fputs(result.errors.c_str(), stderr);
  std::fputs(result.output.c_str(), stdout);
  // Output is buffered, so a full disk or closed pipe may show only at the flush; a command that
  // succeeded then still exits as failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quenk: cannot write the output: %s\n", std::strerror(errno));
    return kCommandFailedStatus;
  }
  return result.status;
}

}  // namespace

int RunSubmit(const CommandLine& command) {
  SubmitOrder order{command.submitUrl, "", command.playerName, ""};
  std::string reason;
  // Read before the data folder is entered: the name is the start folder's.
  if (!ReadRecordingFile(command.submitPath, order.recording, reason)) {
    return Print(Failed(reason));
  }
  // The reader stops one byte past the limit, so this size marks a file that is too long and
  // perhaps not read whole.
  if (order.recording.size() > kMaxRecordingBytes) {
    return Print(Failed(command.submitPath + " is larger than any recording"));
  }
  if (!EnterDataFolder(command)) return kNoDataFolderStatus;
  order.folder = EnteredDataFolder();
  return Print(SubmitRecording(order, PostOverHttp));
}

int RunPlayer(const CommandLine& command) {
  if (!EnterDataFolder(command)) return kNoDataFolderStatus;
  const std::string& folder = EnteredDataFolder();
  return Print(command.playerLine.empty() ? ShowPlayer(folder)
                                          : KeepPlayer(folder, command.playerLine));
}
