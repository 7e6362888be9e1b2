// Saving "hiscore.txt" so that a best score is never lost and no other file
// is ever touched. The new content goes to a file of its own, made beside
// the old one under a name nobody else uses, and is renamed over it once it
// is safely on disk: the file always holds the old score or the new one,
// whatever happens meanwhile, even with two games saving into one directory.
// Where no such file can replace the old one faithfully (the directory may
// not be written, the file has other names or an owner the game cannot give
// away), the file is rewritten in place, as a plain save would.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "game/hiscore_file.h"
#include "game/saved_file.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr int kLinkLimit = 40;         // as many links as the kernel follows
constexpr int kNameAttempts = 100;
constexpr int kNameLetters = 8;
constexpr std::string_view kNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save must reach: the name itself, or the file its chain of
// symbolic links ends at (which need not exist yet). Empty on a loop.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop <= kLinkLimit; ++hop) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
    target.resize(static_cast<size_t>(length));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return {};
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

// A new file of our own beside `target`: created exclusively, so no link or
// file that was already there is ever opened. -1 when none can be made.
int CreateNewFileBeside(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = target + UniqueSuffix();
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

void SyncDirectoryOf(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

enum class Replaced { Done, Failed, NotPossible };

Replaced ReplaceByRename(const std::string& target, const struct stat* old,
                         std::string_view bytes) {
  std::string name;
  const int fd = CreateNewFileBeside(target, name);
  if (fd < 0) return errno == EACCES || errno == EPERM ? Replaced::NotPossible : Replaced::Failed;
  const bool owned = TakeOverAttributes(fd, old);
  const bool written = owned && WriteAll(fd, bytes) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (written && closed && rename(name.c_str(), target.c_str()) == 0) {
    SyncDirectoryOf(target);
    return Replaced::Done;
  }
  unlink(name.c_str());
  return owned ? Replaced::Failed : Replaced::NotPossible;
}

// The old file's own bytes are overwritten and cut to the new length, so it
// is never left empty even if the save is cut short.
void RewriteInPlace(const std::string& target, std::string_view bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && WriteAll(fd, bytes) &&
      ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) {
    fsync(fd);
  }
  close(fd);
}

// Only a regular file the player may write is ever replaced: a read-only
// file, a directory, a pipe or a device is left as it is.
bool MayWrite(const std::string& target, struct stat& status, bool& exists) {
  exists = stat(target.c_str(), &status) == 0;
  if (!exists) return errno == ENOENT;
  return S_ISREG(status.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

void SaveHiScore(int32_t value) {
  SaveGameFile(kHiScoreFileName, HiScoreFileBytes(value));
}

void SaveGameFile(const char* name, std::string_view bytes) {
  const std::string target = FollowLinks(name);
  struct stat status {};
  bool exists = false;
  if (target.empty() || !MayWrite(target, status, exists)) return;
  // A rename would part a file with other names from them.
  if (exists && status.st_nlink > 1) return RewriteInPlace(target, bytes);
  if (ReplaceByRename(target, exists ? &status : nullptr, bytes) == Replaced::NotPossible) {
    RewriteInPlace(target, bytes);
  }
}

NewFile SaveNewGameFile(const std::string& path, std::string_view bytes, bool replace,
                        std::string& reason) {
  const std::string target = FollowLinks(path);
  if (target.empty()) {
    reason = "too many symbolic links";
    return NewFile::Failed;
  }
  std::string name;
  const int fd = CreateNewFileBeside(target, name);
  if (fd < 0) {
    reason = std::strerror(errno);
    return NewFile::Failed;
  }
  bool done = WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = errno;
  done = close(fd) == 0 && done;
  // link() never replaces a file that is there; rename() does.
  if (done) {
    done =
        (replace ? rename(name.c_str(), target.c_str()) : link(name.c_str(), target.c_str())) == 0;
    error = errno;
  }
  if (!done || !replace) unlink(name.c_str());
  if (!done) {
    reason = error == EEXIST ? "the file is there (--force replaces it)" : std::strerror(error);
    return error == EEXIST ? NewFile::Exists : NewFile::Failed;
  }
  SyncDirectoryOf(target);
  return NewFile::Saved;
}
