// Loading and saving "hiscore.txt". No failure is ever reported: a file that
// cannot be read gives 1000, a save that cannot be made leaves the old file.
#include "game/hiscore_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "game/game_state.h"

namespace {

// More than the two items can use (4096 + 22 characters and some blanks), so
// a huge or endless file is never read whole.
constexpr size_t kReadLimit = 64 * 1024;
constexpr const char* kTempFileName = "hiscore.txt.tmp";
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

enum class FileRead { Missing, Unreadable, Read };

FileRead ReadHead(std::string& content) {
  const int fd = open(kHiScoreFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  content.assign(kReadLimit, '\0');
  size_t filled = 0;
  while (filled < kReadLimit) {
    const ssize_t got = read(fd, content.data() + filled, kReadLimit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  close(fd);
  content.resize(filled);
  return FileRead::Read;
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

// Nothing may replace a file that could not itself be opened for writing (the
// probe does not block on a pipe). The new file gets the old one's mode.
bool MayReplace(mode_t& mode) {
  const int fd = open(kHiScoreFileName, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) mode = status.st_mode & 07777;
  close(fd);
  return true;
}

// The new content goes to a file of its own and is renamed over the old one
// only once it is safely on disk, so "hiscore.txt" always holds a whole score.
bool WriteTempFile(std::string_view bytes, mode_t mode) {
  const int fd = open(kTempFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes);
  if (written && mode != 0) written = fchmod(fd, mode) == 0;
  written = written && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written) unlink(kTempFileName);
  return written;
}

void SyncDirectory() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string HiScoreFileBytes(int32_t value) {
  const std::string number = std::to_string(value);
  return "hi-score\r\n" + std::string(value >= 0 ? " " : "") + number + "\r\n";
}

void LoadHiScore() {
  std::string content;
  const FileRead result = ReadHead(content);
  if (result == FileRead::Read && !content.empty()) {
    GameState.HiScore = ReadHiScoreItems(content);
    return;
  }
  GameState.HiScore = kDefaultHiScore;
  // A file that exists but cannot be read is left as it is.
  if (result != FileRead::Unreadable) SaveHiScore(kDefaultHiScore);
}

void SaveHiScore(int32_t value) {
  mode_t mode = 0;
  if (!MayReplace(mode)) return;
  if (!WriteTempFile(HiScoreFileBytes(value), mode)) return;
  if (rename(kTempFileName, kHiScoreFileName) != 0) {
    unlink(kTempFileName);
    return;
  }
  SyncDirectory();
}
