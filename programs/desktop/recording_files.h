// Where the desktop program keeps the games it records, and reading one
// recording back: one file per game, never replacing a file unless asked.
#pragma once

#include <string>

// The file of the run's `number`th game (from 1): the path itself for the
// first, then "-2", "-3", ... before the extension ("run.qrec", "run-2.qrec").
std::string NumberedPath(const std::string& path, int number);

// The name a daily challenge's games go to when no --record names one.
std::string DailyRecordingPath(const std::string& day);

// Saves each recorded game of a run in the next numbered file. Without
// `replace` a file that is there is never touched: the game goes to the
// next free number instead. A failure is reported on standard error.
class RecordingFiles {
 public:
  RecordingFiles(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}
  void Save(const std::string& recording);

 private:
  std::string path_;
  bool replace_;
  int next_ = 1;
};

// The bytes of a recording file, at most one byte more than any recording
// holds; false with a one-line reason when it cannot be read or is not a
// regular file (a pipe or a device is refused at once, never waited on).
bool ReadRecordingFile(const std::string& path, std::string& bytes, std::string& reason);
