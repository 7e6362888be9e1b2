// Loading "hiscore.txt" (saving it is in hiscore_save.cpp). No failure is
// ever reported: a file that cannot be read gives 1000.
#include "game/hiscore_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "game/daily_challenge.h"
#include "game/file_lock.h"
#include "game/game_state.h"

namespace {

// More than the two items can use (4096 + 22 characters and some blanks), so
// a huge or endless file is never read whole.
constexpr size_t kReadLimit = 64 * 1024;

enum class FileRead { Missing, Unreadable, Read };

FileRead ReadHead(std::string& content) {
  const int fd = open(kHiScoreFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  LockToRead(fd);  // a save rewriting it in place is done first
  content = ReadHiScoreHead(fd);
  close(fd);
  return FileRead::Read;
}

void (*scoreNotKept)(const char* file, int error) = nullptr;

}  // namespace

std::string ReadHiScoreHead(int fd) {
  std::string content(kReadLimit, '\0');
  size_t filled = 0;
  while (filled < kReadLimit) {
    const ssize_t got = read(fd, content.data() + filled, kReadLimit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  content.resize(filled);
  return content;
}

std::string HiScoreFileBytes(int32_t value) {
  const std::string number = std::to_string(value);
  return "hi-score\r\n" + std::string(value >= 0 ? " " : "") + number + "\r\n";
}

std::string ReadStoredHiScore() {
  std::string content;
  ReadHead(content);
  return content;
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

// A game ended from outside (a logout, a closed terminal) keeps the best
// score it reached, unless the file already holds as much.
void SaveRunningBestScore() {
  if (GameState.Score != GameState.HiScore) return;
  if (DailyChallengeDay().empty()) {
    std::string content;
    if (ReadHead(content) == FileRead::Read && !content.empty() &&
        ReadHiScoreItems(content) >= GameState.Score) {
      return;
    }
  }
  KeepBestScore(GameState.Score);
}

void SetScoreNotKeptReport(void (*report)(const char* file, int error)) {
  scoreNotKept = report;
}

void KeepBestScore(int32_t value) {
  const std::string& day = DailyChallengeDay();
  const int error = day.empty() ? SaveHiScore(value) : SaveDailyBest(day, value);
  if (error != 0 && scoreNotKept)
    scoreNotKept(day.empty() ? kHiScoreFileName : kDailyFileName, error);
}
