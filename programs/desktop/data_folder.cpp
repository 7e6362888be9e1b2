#include "programs/desktop/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/hiscore_file.h"

namespace {

constexpr mode_t kFolderMode = 0700;  // as the XDG rules ask for folders they make
constexpr const char* kFolderName = "/quenk";

// The folder entered, for the message; the working folder until then.
std::string enteredFolder = ".";

// Every missing folder along the path, as mkdir -p.
int MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

std::string WorkingFolder() {
  char* folder = getcwd(nullptr, 0);
  if (!folder) return ".";
  std::string path = folder;
  std::free(folder);
  return path;
}

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + kFolderName;
  if (home && home[0] != '\0') return std::string(home) + "/.local/share" + kFolderName;
  return {};
}

bool EnterDataFolder(const CommandLine& command) {
  std::string folder = command.dataDir;
  if (command.userDataDir) {
    folder = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
      std::fprintf(stderr, "quenk: no data folder: neither XDG_DATA_HOME nor HOME is set\n");
      return false;
    }
  }
  if (!folder.empty()) {
    const int error = MakeFolders(folder);
    if (error != 0 || chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "quenk: cannot use the data folder %s: %s\n", folder.c_str(),
                   std::strerror(error != 0 ? error : errno));
      return false;
    }
  }
  enteredFolder = WorkingFolder();
  return true;
}

const std::string& EnteredDataFolder() {
  return enteredFolder;
}

std::string ScoreNotKeptLine(std::string_view folder, int error, std::string_view file) {
  return "quenk: the best score could not be kept in " + std::string(folder) + "/" +
         std::string(file) + ": " + std::strerror(error) + "\n";
}

void ReportScoreNotKept(const char* file, int error) {
  std::fputs(ScoreNotKeptLine(enteredFolder, error, file).c_str(), stderr);
}
