/*
 * Settles which folder the process works in and words the message for a score that could not be
 * written there. EnterDataFolder picks the folder, changes into it and stores the resulting path
 * in enteredFolder, which the later messages read. The change holds for the whole process, so
 * relative paths opened afterwards resolve in the new folder.
 */
#include "programs/desktop/data_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/saves/hiscore_place.h"

namespace {

constexpr const char* kFolderName = "/quenk";

// The folder entered, for the message; the working folder until then.
std::string enteredFolder = ".";

std::string WorkingFolder() {
  // Given nullptr, getcwd allocates the buffer itself, so the path is copied out before the buffer
  // is freed.
  char* folder = getcwd(nullptr, 0);
  if (!folder) return ".";
  std::string path = folder;
  std::free(folder);
  return path;
}

// Found and made by the rules for the game's files (hiscore_place.h).
bool EnterFolder(const std::string& folder, std::string& reason) {
  const int fd = OpenDataFolder(folder, reason);
  if (fd < 0) return false;
  // Entering through the descriptor keeps to the folder that was opened, even if its path has
  // since come to name another.
  const bool entered = fchdir(fd) == 0;
  // Read before close(), which may change errno.
  if (!entered) reason = std::strerror(errno);
  close(fd);
  return entered;
}

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + kFolderName;
  if (home && home[0] != '\0') return std::string(home) + "/.local/share" + kFolderName;
  return {};
}

bool EnterDataFolder(const CommandLine& command) {
  std::string folder = command.dataDir;
  // --user-data wins over --data-dir; with neither, the name stays empty and the process stays
  // where it is.
  if (command.userDataDir) {
    folder = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
      std::fprintf(stderr, "quenk: no data folder: neither XDG_DATA_HOME nor HOME is set\n");
      return false;
    }
  }
  std::string reason;
  if (!folder.empty() && !EnterFolder(folder, reason)) {
    std::fprintf(stderr, "quenk: cannot use the data folder %s: %s\n", ShownName(folder).c_str(),
                 reason.c_str());
    return false;
  }
  enteredFolder = WorkingFolder();
  return true;
}

const std::string& EnteredDataFolder() {
  return enteredFolder;
}

std::string ScoreNotKeptLine(std::string_view folder, int error, std::string_view file) {
  return "quenk: the best score could not be kept in " +
         ShownName(std::string(folder) + "/" + std::string(file)) + ": " + std::strerror(error) +
         "\n";
}

void ReportScoreNotKept(const char* file, int error) {
  std::fputs(ScoreNotKeptLine(enteredFolder, error, file).c_str(), stderr);
}
