// Where --record puts the games of a run: numbered names, no file that is
// there ever replaced unless asked, and nothing left beside the recordings.
#include "programs/desktop/recording_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/saved_file.h"
#include "platform/recording/recording_format.h"
#include "tests/support/temp_directory.h"

namespace {

// Checks how recordings are named, saved and read back, with real files in a temporary directory
// for all but the naming. A number goes before the last extension of the file name itself, so dots
// in a folder or earlier in the name do not count, and number 1 leaves the path unchanged. A name
// that only begins with a dot has no extension: .qrec becomes .qrec-2. Saving then walks along
// these numbers, and a single save or read reports its failure through a reason string.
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

// The first game takes run.qrec, the second finds run-2.qrec taken and goes to run-3.qrec, and the
// third goes on to run-4.qrec.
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
  // A file in the way has its own result, apart from Failed, and its reason names the option that
  // would replace it.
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
  // The 100 bytes too many are cut to one. That one byte lets a caller tell a file that is too
  // large from one of exactly the largest size, without reading all of it.
  EXPECT_EQ(bytes.size(), kMaxRecordingBytes + 1);
  EXPECT_FALSE(ReadRecordingFile("missing.qrec", bytes, reason));
  EXPECT_EQ(reason, "cannot read missing.qrec: No such file or directory");
}

}  // namespace
