// The hi-score file: reading rules, the bytes written, and that a save never
// leaves a broken file or overwrites one it may not write.
#include "platform/saves/hiscore_file.h"
#include "game/best_score.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

// What EntriesHere() must return once a save has finished and tidied up; a temporary file left
// behind makes the comparison fail.
const std::vector<std::string> kOnlyTheFile{kHiScoreFileName};
const std::string kStored750 = "hi-score\r\n 750\r\n";

// Starts from a new file each time, so neither the old mode nor the old owner carries over. The
// directory must be writable when this is called, so tests that lock it restore 0700 first.
void WriteHiScoreFile(const std::string& content, mode_t mode = 0644) {
  std::filesystem::remove(kHiScoreFileName);
  std::ofstream(kHiScoreFileName, std::ios::binary) << content;
  // The mode is set after the content is written: a mode such as 0444 would otherwise stop an
  // ordinary user from opening the file, and the umask could trim a mode given at creation.
  chmod(kHiScoreFileName, mode);
  HandOverToUnprivileged(kHiScoreFileName);
}

bool Exists(const std::string& name) {
  return std::filesystem::exists(name);
}

// The score comes back as the lambda's result. Callers compare it with a filled optional, so a run
// that yields no value fails the check as well.
std::optional<int32_t> LoadUnprivileged() {
  return RunUnprivileged([] {
    LoadHiScore();
    return GameState.HiScore;
  });
}

// The outcome of the save is not returned; callers judge it by the file's bytes.
void SaveUnprivileged(int32_t value) {
  RunUnprivileged([value] {
    SaveHiScore(value);
    return 0;
  });
}

// A fresh program in a fresh working directory that the unprivileged user
// owns; the directory gets its write permission back before it is removed.
class HiScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
    directory_.emplace();
    HandOverToUnprivileged(directory_->path());
  }
  void TearDown() override {
    chmod(directory_->path().c_str(), 0700);
    directory_.reset();
  }
  // Mode 0555 still lets existing files be opened but forbids adding, renaming or removing names.
  // Root is not bound by it, so the checks that depend on it go through the unprivileged helpers.
  void MakeDirectoryUnwritable() { chmod(directory_->path().c_str(), 0555); }

  // Optional so that the directory is created after the program state is reset and removed within
  // TearDown, after its mode is restored.
  std::optional<TempDirectory> directory_;
};

struct ReadingCase {
  const char* name;
  std::string content;
  int32_t expected;
};

TEST_F(HiScoreFileTest, ReadsTheScoreByTheReadingRules) {
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  // The label is the first item and the number the second; a comma or a line end separates them,
  // except that a comma inside quotes belongs to the label. Digits count up to the first one that
  // does not fit: "&b1012" stops at the 2, leaving binary 101, which is 5. Of twenty zeros
  // followed by 12345 only 22 characters are taken, giving 12. The binary case passes its length
  // of 7 because its first byte is a NUL, which would end a C string.
  const ReadingCase cases[] = {
      {"CR LF", "hi-score\r\n 750\r\n", 750},
      {"LF", "hi-score\n 750\n", 750},
      {"CR", "hi-score\r 750\r", 750},
      {"no last line end", "hi-score\r\n 750", 750},
      {"comma on one line", "hi-score, 750\r\n", 750},
      {"tabs before the number", "hi-score\r\n\t 750\r\n", 750},
      {"blanks inside the label", "hi score  \r\n 750\r\n", 750},
      {"quoted label with a comma", "\"hi, score\", 750\r\n", 750},
      {"quoted label, blanks before the comma", "\"hi-score\"   ,750\r\n", 750},
      {"quoted label, something after it", "\"hi-score\" x 750\r\n", 0},
      {"quote runs to the line end", "\"hi-score\r\n 750\r\n", 750},
      {"empty line before the number", "hi-score\r\n\r\n 750\r\n", 0},
      {"number line only", " 750\r\n", 0},
      {"label only, no line end", "hi-score", 0},
      {"label line only", "hi-score\r\n", 0},
      {"letters after digits", "hi-score\r\n 12abc\r\n", 12},
      {"letters only", "hi-score\r\nabc\r\n", 0},
      {"minus", "hi-score\r\n-42\r\n", -42},
      {"plus", "hi-score\r\n+42\r\n", 42},
      {"&H", "hi-score\r\n&H1F\r\n", 31},
      {"&h lower case", "hi-score\r\n&hff\r\n", 255},
      {"&O", "hi-score\r\n&O17\r\n", 15},
      {"&B", "hi-score\r\n&b1012\r\n", 5},
      {"& with another letter", "hi-score\r\n&X12\r\n", 0},
      {"real rounds up", "hi-score\r\n 12.7\r\n", 13},
      {"real rounds down", "hi-score\r\n-3.2\r\n", -3},
      {"real with exponent", "hi-score\r\n1.5e3\r\n", 1500},
      {"point without digits", "hi-score\r\n.\r\n", 0},
      {"largest 32-bit value", "hi-score\r\n 2147483647\r\n", kMax},
      {"just past it saturates", "hi-score\r\n 2147483648\r\n", kMax},
      {"smallest 32-bit value", "hi-score\r\n-2147483648\r\n", kMin},
      {"far below saturates", "hi-score\r\n-99999999999999\r\n", kMin},
      {"&H beyond 32 bits", "hi-score\r\n&HFFFFFFFFFF\r\n", kMax},
      {"huge real", "hi-score\r\n1.0e300\r\n", kMax},
      {"number item stops at 22 characters", "hi-score\r\n" + std::string(20, '0') + "12345\r\n",
       12},
      {"label of 4096 characters", std::string(4096, 'x') + ",750\r\n", 750},
      {"label of 4097 characters", std::string(4097, 'x') + ",750\r\n", 0},
      {"binary bytes", std::string("\0\x01\xff\n 9\n", 7), 9},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory fresh;
    std::ofstream(kHiScoreFileName, std::ios::binary) << c.content;
    LoadHiScore();
    EXPECT_EQ(GameState.HiScore, c.expected);
    EXPECT_EQ(ReadWholeFile(kHiScoreFileName), c.content) << "a file with content is only read";
  }
}

TEST_F(HiScoreFileTest, MissingOrEmptyFileGivesAndStores1000) {
  // Spelled out byte by byte instead of calling HiScoreFileBytes, so a mistake in that function
  // cannot hide itself here.
  const std::string k1000Bytes(
      "\x68\x69\x2D\x73\x63\x6F\x72\x65\x0D\x0A\x20\x31\x30\x30\x30\x0D\x0A");
  ASSERT_EQ(k1000Bytes.size(), 17u);

  // Any value other than 1000 will do; it shows that the load set the score.
  GameState.HiScore = 5;
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), k1000Bytes);

  // A file that exists but holds no bytes must be treated just like a missing one.
  WriteHiScoreFile("");
  GameState.HiScore = 5;
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), k1000Bytes);
  EXPECT_EQ(EntriesHere(), kOnlyTheFile);
}

TEST_F(HiScoreFileTest, SaveWritesExactlyTwoLinesAndReadsBack) {
  // The sign takes one column: zero and positive numbers get a blank there, negative ones the
  // minus, so 1000 is stored as " 1000" and -5 as "-5".
  const struct {
    int32_t value;
    std::string bytes;
  } cases[] = {
      {0, "hi-score\r\n 0\r\n"},
      {1000, "hi-score\r\n 1000\r\n"},
      {-5, "hi-score\r\n-5\r\n"},
      {2147483647, "hi-score\r\n 2147483647\r\n"},
      {-2147483647 - 1, "hi-score\r\n-2147483648\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The lowest score there is, so that every save may replace it.
    WriteHiScoreFile("hi-score\r\n-2147483648\r\nsomething else\r\nand more\r\n");
    SaveHiScore(c.value);
    // The old content was longer than any of the new ones, so a save that failed to cut the file
    // would leave a tail and fail here.
    EXPECT_EQ(ReadWholeFile(kHiScoreFileName), c.bytes);
    GameState.HiScore = 77;
    LoadHiScore();
    EXPECT_EQ(GameState.HiScore, c.value);
  }
}

// Files that look like a save's leftovers may be another game's: a save
// neither uses nor removes them.
TEST_F(HiScoreFileTest, FilesBesideTheHiScoreAreNeitherUsedNorRemoved) {
  WriteHiScoreFile(kStored750);
  std::ofstream("hiscore.txt.tmp", std::ios::binary) << "half a sco";
  std::filesystem::create_directory("hiscore.txt.new");
  SaveHiScore(4000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(4000));
  EXPECT_EQ(ReadWholeFile("hiscore.txt.tmp"), "half a sco");
  // The comparison depends on order, so the expected names are listed alphabetically.
  EXPECT_EQ(EntriesHere(),
            (std::vector<std::string>{kHiScoreFileName, "hiscore.txt.new", "hiscore.txt.tmp"}));
}

// A file-size limit makes the write fail part-way, as a full disk would: the
// old score must survive whole, and no temporary file may be left behind.
TEST_F(HiScoreFileTest, WriteThatFailsPartWayKeepsTheOldScore) {
  WriteHiScoreFile(kStored750);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
  // the write returns an error that the save has to handle.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered, so it can be raised again without root. The new content takes
  // 19 bytes (8 + 2 + 7 + 2), so at most its first 8 fit.
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SaveHiScore(123456);
  // Restored before the checks, so that the limit cannot affect anything the test program writes
  // itself.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), kStored750);
  EXPECT_EQ(EntriesHere(), kOnlyTheFile);
}

TEST_F(HiScoreFileTest, ReadOnlyFileIsReadAndNeverWritten) {
  WriteHiScoreFile(kStored750, 0444);
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(750));
  // 5000 beats the stored 750 and the directory is writable, so only the file's own mode can be
  // what holds this save back.
  SaveUnprivileged(5000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), kStored750);
  EXPECT_EQ(EntriesHere(), kOnlyTheFile);

  WriteHiScoreFile("", 0444);
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(1000));
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), "") << "an empty read-only file stays empty";
}

TEST_F(HiScoreFileTest, UnreadableFileGives1000AndIsLeftAlone) {
  // Mode 0200 allows writing but not reading. The load must not take this for an empty file and
  // store 1000 over the 750.
  WriteHiScoreFile(kStored750, 0200);
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(1000));
  // Without read permission the test could not check the content itself unless run as root.
  chmod(kHiScoreFileName, 0600);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), kStored750);
}

// No new file can be made in a directory the player may not write, so a
// writable "hiscore.txt" there is rewritten in place: the score is kept.
TEST_F(HiScoreFileTest, UnwritableDirectoryWithAWritableFileIsSavedInPlace) {
  MakeDirectoryUnwritable();
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(1000));
  EXPECT_FALSE(Exists(kHiScoreFileName));

  chmod(directory_->path().c_str(), 0700);
  // The mode differs from the helper's default and the note makes the old file longer than the new
  // content, so a lost mode or an uncut tail would show.
  WriteHiScoreFile(kStored750 + "and an old note\r\n", 0640);
  struct stat before {};
  ASSERT_EQ(stat(kHiScoreFileName, &before), 0);
  MakeDirectoryUnwritable();
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(750));
  SaveUnprivileged(5000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(5000));
  SaveUnprivileged(7);  // lower: in place too, the stored score stays
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(5000));
  struct stat after {};
  ASSERT_EQ(stat(kHiScoreFileName, &after), 0);
  // A file renamed into place would have another inode number; the same one shows that the
  // existing file was rewritten.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(EntriesHere(), kOnlyTheFile);

  chmod(directory_->path().c_str(), 0700);
  WriteHiScoreFile("");
  MakeDirectoryUnwritable();
  EXPECT_EQ(LoadUnprivileged(), std::optional<int32_t>(1000));
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(1000)) << "an empty file gets 1000";
}

// An endless file: reading must stop by itself and leave the file alone.
TEST_F(HiScoreFileTest, EndlessFileIsReadOnlyInPart) {
  std::filesystem::create_symlink("/dev/zero", kHiScoreFileName);
  LoadHiScore();
  // The result is 0, not 1000, because the file has content but no number, as in the reading case
  // with only a label.
  EXPECT_EQ(GameState.HiScore, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(kHiScoreFileName));
}

}  // namespace
