// The new file is made without a name where the system allows (O_TMPFILE),
// so a save killed half way leaves nothing behind; it is named only once it
// is whole and on disk, and renamed over the old file at once. Elsewhere it
// is created exclusively under a name nobody uses, so no file or link that
// was already there is ever opened.
#include "platform/saves/hiscore_new_file.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
// Emscripten's file system has no extended attributes.
#if __has_include(<sys/xattr.h>) && !defined(__EMSCRIPTEN__)
#define QUENK_ACCESS_LISTS 1
#include <sys/xattr.h>
#endif

#include "platform/saves/hiscore_sync.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr int kNameAttempts = 100;
constexpr int kNameLetters = 8;
constexpr std::string_view kNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
[[maybe_unused]] constexpr const char* kAccessList = "system.posix_acl_access";

struct NewFile {
  int fd = -1;
  std::string name;  // empty while the file has none
};

// Eight letters from the clock, the process and a counter: unique enough
// that the exclusive create below rarely has to try again.
std::string UniqueSuffix() {
  static uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                 (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  std::string suffix = ".";
  for (int letter = 0; letter < kNameLetters; ++letter) {
    suffix += kNameAlphabet[mix % kNameAlphabet.size()];
    mix = mix / kNameAlphabet.size() ^ (mix << 17);
  }
  return suffix;
}

// Errors after which the old file may still take the bytes in place: the
// directory may not be written, the disk has no room for a second file.
bool CallsForInPlace(int error) {
  return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

NewFile CreateNewFile(const SavePlace& place) {
  NewFile file;
#ifdef O_TMPFILE
  file.fd = openat(place.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (file.fd >= 0) return file;
#endif
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    file.name = place.name + UniqueSuffix();
    file.fd = openat(place.directory, file.name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (file.fd >= 0 || errno != EEXIST) break;
  }
  return file;
}

void Discard(const SavePlace& place, NewFile& file) {
  const int error = errno;
  close(file.fd);
  if (!file.name.empty()) unlinkat(place.directory, file.name.c_str(), 0);
  errno = error;
}

// The new file takes the old one's owner, group and mode; false when the
// system will not let it have them.
bool TakeOverAttributes(int fd, const struct stat* old) {
  if (!old) return true;
  struct stat mine {};
  if (fstat(fd, &mine) != 0) return false;
  if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
      fchown(fd, old->st_uid, old->st_gid) != 0) {
    return false;
  }
  return fchmod(fd, old->st_mode & 07777) == 0;
}

// The old file's access control list, copied whole; a list the new file took
// from its directory's default goes when the old file had none.
bool TakeOverAccessList([[maybe_unused]] int fd, [[maybe_unused]] int oldFd) {
#ifdef QUENK_ACCESS_LISTS
  const ssize_t size = fgetxattr(oldFd, kAccessList, nullptr, 0);
  if (size < 0) {
    if (errno != ENODATA && errno != ENOTSUP) return false;
    return fremovexattr(fd, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP;
  }
  std::string list(static_cast<size_t>(size), '\0');
  const ssize_t got = fgetxattr(oldFd, kAccessList, list.data(), list.size());
  return got == size && fsetxattr(fd, kAccessList, list.data(), list.size(), 0) == 0;
#else
  return true;
#endif
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

int LinkUnnamed(int fd, int directory, const std::string& name) {
#ifdef AT_EMPTY_PATH
  if (linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
#endif
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, path.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW);
}

// An unnamed file gets a name of its own beside the target only for the
// instant before its rename; false when none could be given.
bool NameIt(const SavePlace& place, NewFile& file) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = place.name + UniqueSuffix();
    if (LinkUnnamed(file.fd, place.directory, name) == 0) {
      file.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void SyncDirectory(const SavePlace& place) {
  const int fd = openat(place.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A file nobody has made yet is linked in only if still nobody has: a game
// that made it meanwhile is compared with, not overwritten.
NewFileResult PutInPlace(const SavePlace& place, NewFile& file, bool replacing) {
  if (file.name.empty() && !replacing) {
    const bool linked = LinkUnnamed(file.fd, place.directory, place.name) == 0;
    const bool raced = !linked && errno == EEXIST;
    Discard(place, file);
    if (linked) SyncDirectory(place);
    if (raced) return NewFileResult::Raced;
    return linked ? NewFileResult::Done : NewFileResult::Failed;
  }
  if ((file.name.empty() && !NameIt(place, file)) ||
      renameat(place.directory, file.name.c_str(), place.directory, place.name.c_str()) != 0) {
    Discard(place, file);
    return NewFileResult::Failed;
  }
  close(file.fd);
  SyncDirectory(place);
  return NewFileResult::Done;
}

}  // namespace

NewFileResult ReplaceWithNewFile(const SavePlace& place, const struct stat* old, int oldFd,
                                 std::string_view bytes) {
  NewFile file = CreateNewFile(place);
  if (file.fd < 0) return CallsForInPlace(errno) ? NewFileResult::InPlace : NewFileResult::Failed;
  if (!TakeOverAttributes(file.fd, old) || (old && !TakeOverAccessList(file.fd, oldFd))) {
    Discard(place, file);
    return NewFileResult::InPlace;
  }
  if (!WriteAll(file.fd, bytes) || SyncHiScoreFile(file.fd) != 0) {
    Discard(place, file);
    return CallsForInPlace(errno) ? NewFileResult::InPlace : NewFileResult::Failed;
  }
  return PutInPlace(place, file, old != nullptr);
}
