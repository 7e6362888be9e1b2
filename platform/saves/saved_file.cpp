// Saving "hiscore.txt" (and the game's other small files, such as the daily
// challenge's best) so that a best score is never lost or lowered and no
// other file is ever touched. Reading the stored score, deciding and writing
// are one step against other games saving the same file: each holds an
// advisory lock on the file meanwhile (waited for however slow the other
// game's disk), and a game that waited for the lock while the file was
// replaced locks the new one. A score below the stored one is never
// written. The new content goes to a new file that replaces the old one
// whole (hiscore_new_file.cpp); where no new file can stand for
// the old one (the directory may not be written, the disk is full, the file
// has other names, an owner, group or access list the game cannot give a new
// file), the file is rewritten in place, under the same lock.
#include "platform/saves/saved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_update.h"
#include "platform/saves/file_lock.h"
#include "platform/saves/hiscore_head.h"
#include "platform/saves/hiscore_new_file.h"
#include "platform/saves/hiscore_place.h"
#include "platform/saves/hiscore_sync.h"

namespace {

// Each replacement met while waiting costs one more look.
constexpr int kSaveAttempts = 100;

enum class Attempt { Done, Again };

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a regular file with a write permission bit that the player may
// write is written: a read-only file (for root too), a directory, a pipe or
// a device is left as it is, and so is a file with other names in a shared
// directory, where anyone may have made that name for a file of theirs.
// 0, or the error that says why not.
int WriteRefusal(const SavePlace& place, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  if ((status.st_mode & 0222) == 0) return EACCES;
  if (place.shared && status.st_nlink > 1) return EPERM;
  return faccessat(place.directory, place.name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Descriptors opened write-only (a file the player may write but not read)
// cannot tell the stored score; the save then goes ahead as it always did.
bool WouldLower(int fd, const KeepStored& keepStored) {
  if (!keepStored) return false;
  const std::string content = ReadHiScoreHead(fd);
  return !content.empty() && keepStored(content);
}

// The old file's own bytes are overwritten and cut to the new length; a save
// cut short leaves the new score and its line end in front of old bytes,
// which reading stops before. 0, or the error that stopped it.
int RewriteInPlace(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t put = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(put));
    offset += put;
  }
  if (ftruncate(fd, offset) != 0 || SyncHiScoreFile(fd) != 0) return errno ? errno : EIO;
  return 0;
}

// 0 when the new file stands in place, else why not (errno as the new-file
// route left it).
int ErrorOf(NewFileResult result) {
  return result == NewFileResult::Done ? 0 : (errno ? errno : EIO);
}

Attempt SaveLocked(const SavePlace& place, int fd, std::string_view bytes,
                   const KeepStored& keepStored, int& error) {
  LockToSave(fd);
  struct stat locked {};
  struct stat named {};
  if (fstat(fd, &locked) != 0) {
    error = errno;
    return Attempt::Done;
  }
  if (fstatat(place.directory, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(named, locked)) {
    return Attempt::Again;
  }
  error = WriteRefusal(place, locked);
  if (error != 0 || WouldLower(fd, keepStored)) return Attempt::Done;
  // A rename would part a file with other names from them.
  const NewFileResult result =
      locked.st_nlink > 1 ? NewFileResult::InPlace : ReplaceWithNewFile(place, &locked, fd, bytes);
  error = result == NewFileResult::InPlace ? RewriteInPlace(fd, bytes) : ErrorOf(result);
  return Attempt::Done;
}

int OpenToLock(const SavePlace& place) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = openat(place.directory, place.name.c_str(), O_RDWR | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return openat(place.directory, place.name.c_str(), O_WRONLY | kFlags);
}

Attempt SaveOnce(const SavePlace& place, std::string_view bytes, const KeepStored& keepStored,
                 int& error) {
  struct stat named {};
  if (fstatat(place.directory, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    if (error != ENOENT) return Attempt::Done;
    const NewFileResult made = ReplaceWithNewFile(place, nullptr, -1, bytes);
    if (made == NewFileResult::Raced) return Attempt::Again;
    error = ErrorOf(made);
    return Attempt::Done;
  }
  error = WriteRefusal(place, named);
  if (error != 0) return Attempt::Done;
  const int fd = OpenToLock(place);
  if (fd < 0) {
    error = errno;
    return Attempt::Done;
  }
  const Attempt attempt = SaveLocked(place, fd, bytes, keepStored, error);
  close(fd);  // lets go of the lock, after the new file is in place
  return attempt;
}

}  // namespace

int SaveGameFile(const char* name, std::string_view bytes, const KeepStored& keepStored) {
  BeginFileUpdate(name);
  SavePlace place;
  int error = 0;
  errno = 0;
  if (FindSavePlace(name, place)) {
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
      if (SaveOnce(place, bytes, keepStored, error) == Attempt::Done) break;
    }
  } else {
    // A link refused in a shared folder leaves no error of its own.
    error = errno ? errno : EPERM;
  }
  EndFileUpdate(name);
  return error;
}
