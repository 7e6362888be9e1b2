#include "platform/saves/daily_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/saves/file_lock.h"
#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_head.h"
#include "platform/saves/hiscore_reader.h"
#include "platform/saves/saved_file.h"

namespace {

// Read as hiscore.txt is: a pipe or a device of that name never blocks the
// game, a huge file is never read whole, and a save under way is let finish.
std::string ReadDailyFile() {
  const int fd = open(kDailyFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  LockToRead(fd);
  std::string content = ReadHiScoreHead(fd);
  close(fd);
  return content;
}

}  // namespace

std::string DailyFileBytes(const std::string& day, int32_t score) {
  return day + "\r\n" + HiScoreFileBytes(score).substr(std::string_view("hi-score\r\n").size());
}

int32_t LoadDailyBest(const std::string& day) {
  const std::string content = ReadDailyFile();
  if (!content.starts_with(day + "\r\n")) return 0;
  return ReadHiScoreItems(content);
}

int SaveDailyBest(const std::string& day, int32_t score) {
  if (day.empty()) return 0;
  // Another day's best gives way; the same day's is never lowered.
  return SaveGameFile(
      kDailyFileName, DailyFileBytes(day, score), [&day, score](std::string_view stored) {
        return stored.starts_with(day + "\r\n") && ReadHiScoreItems(stored) >= score;
      });
}
