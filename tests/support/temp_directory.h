// A fresh temporary directory that is the working directory for the life of
// the object; "hiscore.txt" is read and written there.
#pragma once

#include <string>
#include <vector>

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// The whole content of a file, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The names in the working directory, sorted: to show that a save left
// nothing behind but "hiscore.txt".
std::vector<std::string> EntriesHere();
