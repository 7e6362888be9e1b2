/*
 * Names recording files, writes a run's games to them and reads one back. RecordingFiles remembers
 * the next number to try, and Save goes on from it through NumberedPath until a file is written or
 * a write fails. ReadRecordingFile checks the opened descriptor rather than the path, then reads
 * to the end or to a fixed bound. It does not itself refuse a file that reaches that bound.
 */
#include "programs/desktop/recording_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/recording/recording_format.h"
#include "platform/saves/new_game_file.h"
#include "programs/desktop/command_line.h"

namespace {

constexpr int kMaxNumber = 10'000;  // then the game is not kept, and says so
// A pipe, a device, a directory: none holds a recording, and a pipe or a
// device could keep the program reading for ever.
constexpr const char* kNotAFile = "not a regular file";

}  // namespace

std::string NumberedPath(const std::string& path, int number) {
  if (number <= 1) return path;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot counts only inside the file's name and not as its first character: "dir.d/run" becomes
  // "dir.d/run-2", and ".qrec" becomes ".qrec-2".
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

std::string DailyRecordingPath(const std::string& day) {
  return "daily-" + day + ".qrec";
}

void RecordingFiles::Save(const std::string& recording) {
  std::string reason;
  for (; next_ <= kMaxNumber; ++next_) {
    const std::string path = NumberedPath(path_, next_);
    const NewFile saved = SaveNewGameFile(path, recording, replace_, reason);
    if (saved == NewFile::Saved) {
      ++next_;
      return;
    }
    if (saved == NewFile::Failed) {
      std::fprintf(stderr, "quenk: cannot save the recording %s: %s\n", ShownName(path).c_str(),
                   reason.c_str());
      // A number whose write failed is passed over too, so the next game tries a later one.
      ++next_;
      return;
    }
  }
  std::fprintf(stderr, "quenk: cannot save the recording: %s up to -%d are all there\n",
               ShownName(path_).c_str(), kMaxNumber);
}

bool ReadRecordingFile(const std::string& path, std::string& bytes, std::string& reason) {
  // Without O_NONBLOCK a pipe nobody writes would keep the open waiting.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  const bool opened = fd >= 0 && fstat(fd, &status) == 0;
  // Taken before close, which may change errno while the message still needs it.
  const int error = errno;
  if (!opened || !S_ISREG(status.st_mode)) {
    if (fd >= 0) close(fd);
    reason = "cannot read " + ShownName(path) + ": " + (opened ? kNotAFile : std::strerror(error));
    return false;
  }
  // The extra byte lets a caller tell an overlong file from one exactly at the limit.
  bytes.resize(kMaxRecordingBytes + 1);
  size_t filled = 0;
  ssize_t got = 0;
  while (filled < bytes.size()) {
    got = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  const int readError = errno;
  close(fd);
  bytes.resize(filled);
  if (got < 0) {
    reason = "cannot read " + ShownName(path) + ": " + std::strerror(readError);
    return false;
  }
  return true;
}
