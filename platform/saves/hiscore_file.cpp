// Loading "hiscore.txt", and what a save of it writes (the save itself is in
// saved_file.cpp). No failure to load is ever reported: a file that cannot
// be read gives 1000.
#include "platform/saves/hiscore_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/saves/file_lock.h"
#include "platform/saves/hiscore_head.h"
#include "platform/saves/hiscore_reader.h"
#include "platform/saves/saved_file.h"

namespace {

enum class FileRead { Missing, Unreadable, Read };

FileRead ReadHead(std::string& content) {
  const int fd = open(kHiScoreFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  LockToRead(fd);  // a save rewriting it in place is done first
  content = ReadHiScoreHead(fd);
  close(fd);
  return FileRead::Read;
}

}  // namespace

std::string HiScoreFileBytes(int32_t value) {
  const std::string number = std::to_string(value);
  return "hi-score\r\n" + std::string(value >= 0 ? " " : "") + number + "\r\n";
}

std::string ReadStoredHiScore() {
  std::string content;
  ReadHead(content);
  return content;
}

int32_t LoadStoredHiScore() {
  std::string content;
  const FileRead result = ReadHead(content);
  if (result == FileRead::Read && !content.empty()) return ReadHiScoreItems(content);
  // A file that exists but cannot be read is left as it is.
  if (result != FileRead::Unreadable) SaveHiScore(kDefaultHiScore);
  return kDefaultHiScore;
}

int SaveHiScore(int32_t value) {
  return SaveGameFile(kHiScoreFileName, HiScoreFileBytes(value), [value](std::string_view stored) {
    return ReadHiScoreItems(stored) > value;
  });
}
