#include "programs/desktop/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/saves/saved_file.h"

namespace {

constexpr mode_t kPlayerFileMode = 0600;
constexpr mode_t kOthersBits = 077;
// The longest line and its "\r\n"; one byte more tells a longer file.
constexpr size_t kMostPlayerFileBytes = kPlayerTokenLength + 1 + kMaxPlayerNameBytes + 2;

std::string PathOf(const std::string& folder, const char* fileName) {
  return folder + "/" + fileName;
}

// The open file at `path`, never through a link, or -1 with `reason` (or
// errno ENOENT when there is none).
int OpenOwnFile(const std::string& path, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = errno == ELOOP ? "a symbolic link, which is not followed" : std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
  } else if (status.st_uid != geteuid()) {
    reason = "a file of another user";
  } else if (status.st_nlink > 1) {
    reason = "a file with other names";
  } else {
    return fd;
  }
  close(fd);
  errno = 0;
  return -1;
}

std::string ReadHead(int fd) {
  std::string bytes(kMostPlayerFileBytes + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// A file that is there must be the player's own, and is closed to others
// before its secret goes in (the new file takes its mode).
bool ReadyToWrite(const std::string& path, std::string& reason) {
  const int fd = OpenOwnFile(path, reason);
  if (fd < 0) return errno == ENOENT;
  struct stat status {};
  const bool ready = fstat(fd, &status) == 0 &&
                     ((status.st_mode & kOthersBits) == 0 || fchmod(fd, kPlayerFileMode) == 0);
  if (!ready) reason = std::strerror(errno);
  close(fd);
  return ready;
}

}  // namespace

PlayerFile ReadPlayerFile(const std::string& folder, const char* fileName) {
  PlayerFile file;
  const int fd = OpenOwnFile(PathOf(folder, fileName), file.reason);
  if (fd < 0) {
    file.state = errno == ENOENT ? PlayerFileState::None : PlayerFileState::Refused;
    return file;
  }
  const std::string bytes = ReadHead(fd);
  close(fd);
  const auto line = ParsePlayerLine(bytes);
  if (!line || bytes.size() > kMostPlayerFileBytes) {
    file.state = PlayerFileState::Malformed;
    file.reason = "it holds no player line";
    return file;
  }
  file.state = PlayerFileState::Kept;
  file.line = *line;
  return file;
}

bool KeepPlayerFile(const std::string& folder, const PlayerLine& line, std::string& reason,
                    const char* fileName) {
  const std::string path = PathOf(folder, fileName);
  if (!ReadyToWrite(path, reason)) return false;
  // A new file is made for the player alone: the program does nothing else
  // meanwhile, so the mask is its own to set.
  const mode_t previous = umask(kOthersBits);
  const int error = SaveGameFile(path.c_str(), PlayerLineText(line) + "\n", nullptr);
  umask(previous);
  if (error != 0) reason = std::strerror(error);
  return error == 0;
}
