#include "programs/desktop/recording_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "game/saved_file.h"
#include "platform/recording/recording_format.h"

namespace {

constexpr int kMaxNumber = 10'000;  // then the game is not kept, and says so

}  // namespace

std::string NumberedPath(const std::string& path, int number) {
  if (number <= 1) return path;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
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
      std::fprintf(stderr, "quenk: cannot save the recording %s: %s\n", path.c_str(),
                   reason.c_str());
      ++next_;
      return;
    }
  }
  std::fprintf(stderr, "quenk: cannot save the recording: %s up to -%d are all there\n",
               path_.c_str(), kMaxNumber);
}

bool ReadRecordingFile(const std::string& path, std::string& bytes, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(kMaxRecordingBytes + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    reason = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}
