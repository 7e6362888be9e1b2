// Where --record puts the games of a run: numbered names, no file that is
// there ever replaced unless asked, and nothing left beside the recordings.
#include "programs/desktop/recording_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recording/recording_format.h"
#include "platform/saves/new_game_file.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

TEST(RecordingFilesTest, LaterGamesAreNumberedBeforeTheExtension) {
  const struct {
    const char* path;
    int number;
    const char* numbered;
  } cases[] = {
      {"run.qrec", 1, "run.qrec"},
      {"run.qrec", 2, "run-2.qrec"},
      {"run", 3, "run-3"},
      {"dir.d/run", 2, "dir.d/run-2"},
      {"/tmp/a.b.qrec", 10, "/tmp/a.b-10.qrec"},
      {".qrec", 2, ".qrec-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedPath(c.path, c.number), c.numbered) << c.path;
  EXPECT_EQ(DailyRecordingPath("2026-12-13"), "daily-2026-12-13.qrec");
}

TEST(RecordingFilesTest, AFileThatIsThereIsKeptAndTheGameTakesTheNextNumber) {
  TempDirectory directory;
  std::ofstream("run-2.qrec") << "an earlier game";
  RecordingFiles files("run.qrec", false);
  files.Save("first");
  files.Save("second");
  files.Save("third");
  EXPECT_EQ(ReadWholeFile("run.qrec"), "first");
  EXPECT_EQ(ReadWholeFile("run-2.qrec"), "an earlier game");
  EXPECT_EQ(ReadWholeFile("run-3.qrec"), "second");
  EXPECT_EQ(ReadWholeFile("run-4.qrec"), "third");
  EXPECT_EQ(EntriesHere(),
            (std::vector<std::string>{"run-2.qrec", "run-3.qrec", "run-4.qrec", "run.qrec"}));
}

TEST(RecordingFilesTest, ForceReplacesAndASaveThatFailsSaysWhy) {
  TempDirectory directory;
  std::ofstream("run.qrec") << "old";
  RecordingFiles forced("run.qrec", true);
  forced.Save("new");
  EXPECT_EQ(ReadWholeFile("run.qrec"), "new");
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{"run.qrec"});

  std::string reason;
  EXPECT_EQ(SaveNewGameFile("run.qrec", "x", false, reason), NewFile::Exists);
  EXPECT_NE(reason.find("--force"), std::string::npos);
  EXPECT_EQ(SaveNewGameFile("no/such/dir/run.qrec", "x", false, reason), NewFile::Failed);
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
  EXPECT_EQ(ReadWholeFile("run.qrec"), "new");
}

TEST(RecordingFilesTest, ReadingStopsOneBytePastTheLargestRecording) {
  TempDirectory directory;
  std::ofstream("big.qrec") << std::string(kMaxRecordingBytes + 100, 'x');
  std::string bytes;
  std::string reason;
  ASSERT_TRUE(ReadRecordingFile("big.qrec", bytes, reason));
  EXPECT_EQ(bytes.size(), kMaxRecordingBytes + 1);
  EXPECT_FALSE(ReadRecordingFile("missing.qrec", bytes, reason));
  EXPECT_EQ(reason, "cannot read missing.qrec: No such file or directory");
}

// Whether a recording could be kept is asked before the game: a folder that
// is not there, a file in place of a folder, a folder the player may not
// write say why; nothing is made meanwhile.
TEST(RecordingFilesTest, AFolderThatCannotTakeTheRecordingIsToldBeforeTheGame) {
  TempDirectory directory;
  std::ofstream("file") << "not a folder";
  std::filesystem::create_directory("locked");
  ASSERT_EQ(chmod("locked", 0555), 0);
  HandOverToUnprivileged(".");
  const struct {
    const char* path;
    const char* reason;  // empty: it may be made
  } cases[] = {
      {"run.qrec", ""},
      {"no/such/run.qrec", "No such file or directory"},
      {"file/run.qrec", "Not a directory"},
      {"locked/run.qrec", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<int32_t> said = RunUnprivileged([&c] {
      std::string reason;
      const bool may = MayMakeNewGameFile(c.path, reason);
      return may == reason.empty() && reason == c.reason ? 1 : 0;
    });
    EXPECT_EQ(said, std::optional<int32_t>(1));
  }
  EXPECT_EQ(EntriesHere(), (std::vector<std::string>{"file", "locked"}));
}

// A socket bound at `path` (left open for the test's life).
bool BindSocket(const char* path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Opens the pipe's other end, and closes it at once, whenever a reader has
// it open, until `done`: a reader that waited in its open then reads an
// empty pipe to its end instead of waiting for ever.
void LetReadersThrough(const char* path, const std::atomic<bool>& done) {
  while (!done) {
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Anything but a regular file is refused as it is opened, with the reason:
// a pipe nobody writes (or a link to it), a device that never runs dry, a
// directory, a socket.
TEST(RecordingFilesTest, OnlyARegularFileIsRead) {
  TempDirectory directory;
  const struct {
    const char* name;
    std::string path;
    std::function<bool()> make;
    const char* reason;
  } cases[] = {
      {"a pipe", "pipe.qrec", [] { return mkfifo("pipe.qrec", 0644) == 0; }, "not a regular file"},
      {"a device", "/dev/zero", [] { return true; }, "not a regular file"},
      {"a directory", "folder.qrec",
       [] { return std::filesystem::create_directory("folder.qrec"); }, "not a regular file"},
      {"a link to that pipe", "link.qrec", [] { return symlink("pipe.qrec", "link.qrec") == 0; },
       "not a regular file"},
      {"a socket", "socket.qrec", [] { return BindSocket("socket.qrec"); },
       "No such device or address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make());
    std::atomic<bool> done = false;
    std::thread writer(LetReadersThrough, c.path.c_str(), std::cref(done));
    std::string bytes;
    std::string reason;
    EXPECT_FALSE(ReadRecordingFile(c.path, bytes, reason));
    done = true;
    writer.join();
    EXPECT_EQ(reason, "cannot read " + c.path + ": " + c.reason);
  }
}

}  // namespace
