// A new file of the game's (a recording), written as the best score is: made
// whole and on disk before it takes its name, at a place found by the same
// rules for links, and never over a file that is there unless asked.
#include "platform/saves/new_game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/saves/hiscore_new_file.h"
#include "platform/saves/hiscore_place.h"

namespace {

constexpr const char* kThere = "the file is there (--force replaces it)";

NewFile Fail(std::string& reason, const char* why) {
  reason = why;
  return NewFile::Failed;
}

NewFile Replace(const SavePlace& place, std::string_view bytes, std::string& reason) {
  const int old =
      openat(place.directory, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) return Fail(reason, std::strerror(errno));
  struct stat status {};
  NewFileResult result = NewFileResult::Failed;
  if (fstat(old, &status) == 0 && S_ISREG(status.st_mode)) {
    result = ReplaceWithNewFile(place, &status, old, bytes);
  } else {
    errno = EISDIR;
  }
  const int error = errno;
  close(old);
  if (result == NewFileResult::Done) return NewFile::Saved;
  return Fail(reason, result == NewFileResult::InPlace
                          ? "a new file cannot take the old one's place"
                          : std::strerror(error));
}

// A folder that cannot be opened says why; a refused link leaves no error.
bool Find(const std::string& path, SavePlace& place, std::string& reason) {
  errno = 0;
  if (FindSavePlace(path, place)) return true;
  reason = errno != 0 ? std::strerror(errno) : "a symbolic link that is not followed here";
  return false;
}

}  // namespace

bool MayMakeNewGameFile(const std::string& path, std::string& reason) {
  SavePlace place;
  if (!Find(path, place, reason)) return false;
  if (faccessat(place.directory, ".", W_OK, AT_EACCESS) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

NewFile SaveNewGameFile(const std::string& path, std::string_view bytes, bool replace,
                        std::string& reason) {
  SavePlace place;
  if (!Find(path, place, reason)) return NewFile::Failed;
  struct stat named {};
  if (fstatat(place.directory, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replace) {
      reason = kThere;
      return NewFile::Exists;
    }
    return Replace(place, bytes, reason);
  }
  switch (ReplaceWithNewFile(place, nullptr, -1, bytes)) {
    case NewFileResult::Done:
      return NewFile::Saved;
    case NewFileResult::Raced:
      if (replace) return Replace(place, bytes, reason);
      reason = kThere;
      return NewFile::Exists;
    default:
      return Fail(reason, std::strerror(errno));
  }
}
