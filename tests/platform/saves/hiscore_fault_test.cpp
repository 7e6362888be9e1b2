// The hi-score file under faults that even root cannot wave away: the program
// killed in the middle of a save, a disk that is slow, full or mounted
// read-only, and files far too big, or too odd, to be read whole.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/best_score.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/saves/daily_file.h"
#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_reader.h"
#include "platform/saves/hiscore_sync.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

const std::string kStored750 = "hi-score\r\n 750\r\n";
const std::string kSavePrefix = std::string(kHiScoreFileName) + ".";

void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::symlink_status(name));
}

// What a save left beside "hiscore.txt": the files it began and never
// finished.
std::vector<std::string> SaveLeftovers() {
  std::vector<std::string> leftovers;
  for (const std::string& name : EntriesHere()) {
    if (name.rfind(kSavePrefix, 0) == 0) leftovers.push_back(name);
  }
  return leftovers;
}

class HiScoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
  }
  TempDirectory directory_;
};

// --- Killed while saving -------------------------------------------------------

// A child that saves ever higher scores, `first`, then `step` more each time,
// for ever (a lower one would not be written); it says when it has begun.
pid_t StartSavingChild(int32_t first, int32_t step, bool asNobody = false) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    if (asNobody && !BecomeUnprivileged()) _exit(1);
    if (write(ready[1], "!", 1) != 1) _exit(1);
    for (int32_t score = first;; score += step) SaveHiScore(score);
  }
  close(ready[1]);
  char begun = 0;
  const bool started = child > 0 && read(ready[0], &begun, 1) == 1;
  close(ready[0]);
  if (started) return child;
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return -1;
}

// The score a file holds when it is one whole file as a save writes it.
std::optional<int32_t> WholeScore(const std::string& bytes) {
  const int32_t score = ReadHiScoreItems(bytes);
  if (bytes != HiScoreFileBytes(score)) return std::nullopt;
  return score;
}

// A save's new file has no name while it is written and synced; it gets one
// only for the instant between two system calls (the link and the rename),
// so a kill can leave one there only then, and then whole. Removes them;
// false when one was not a whole score.
bool OnlyWholeFilesLeft(int& left) {
  bool whole = true;
  for (const std::string& name : SaveLeftovers()) {
    ++left;
    whole = whole && WholeScore(ReadWholeFile(name)).has_value();
    std::filesystem::remove(name);
  }
  return whole;
}

// SIGKILL can land anywhere in a save: mid-write, between the write and the
// rename, during a sync. Whatever "hiscore.txt" then holds must be one whole
// score, never a torn mixture, never below the one before, and nothing but a
// whole file of the save may be left behind.
TEST_F(HiScoreFaultTest, KilledAtAnyMomentOfASaveLeavesOneWholeScore) {
  constexpr int kRounds = 200;
  constexpr int32_t kFirst = 7;
  constexpr int32_t kStep = 99991;  // the scores grow longer as the rounds go on
  SaveHiScore(kFirst);
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
  int32_t before = kFirst;
  int left = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = StartSavingChild(before, kStep);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
    const std::string bytes = ReadWholeFile(kHiScoreFileName);
    const std::optional<int32_t> score = WholeScore(bytes);
    ASSERT_TRUE(score.has_value()) << "round " << round << ": " << bytes;
    ASSERT_GE(*score, before) << "round " << round;
    LoadHiScore();
    ASSERT_EQ(GameState.HiScore, *score);
    ASSERT_TRUE(OnlyWholeFilesLeft(left)) << "round " << round;
    before = *score;
  }
  // Kills that caught a save at the instant its file had a name of its own.
  RecordProperty("kills_that_left_a_named_file", left);
}

// The routes a save can take: a new file renamed over the old one, or, in a
// directory the player may not write, the old file rewritten in place.
struct SaveRoute {
  const char* name;
  bool inPlace;
};
constexpr SaveRoute kRoutes[] = {{"a new file renamed over the old", false},
                                 {"the old file rewritten in place", true}};

// Sets up `route` in the working directory: for the in-place route the file
// belongs to `nobody`, who may not write the directory (root always may).
bool UseRoute(const SaveRoute& route) {
  if (!route.inPlace) return true;
  if (geteuid() != 0) return false;
  HandOverToUnprivileged(kHiScoreFileName);
  return chmod(".", 0555) == 0;
}

// Two games saving into one directory, each a higher score each time but one
// rising faster, so the other's are often lower than the file's; a third
// game reads meanwhile (a file rewritten in place is read under its lock). Every read sees one
// whole file and never a lower score than the read before, on both routes, and killing both savers
// at any moment leaves one whole file and nothing but a whole file of a save.
TEST_F(HiScoreFaultTest, TwoGamesSavingAtOnceNeverShowAnythingButAWholeRisingScore) {
  constexpr auto kReadingTime = std::chrono::milliseconds(1500);
  constexpr int kKillRounds = 60;
  constexpr int32_t kFast = 3;
  constexpr int32_t kSlow = 2;
  for (const SaveRoute& route : kRoutes) {
    SCOPED_TRACE(route.name);
    TempDirectory fresh;
    SaveHiScore(1000);
    if (!UseRoute(route)) {
      std::cout << "[  NOTE    ] not run without root: " << route.name << "\n";
      continue;
    }
    const bool nobody = route.inPlace;
    const pid_t first = StartSavingChild(1000, kFast, nobody);
    const pid_t second = StartSavingChild(1000, kSlow, nobody);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    int reads = 0;
    int32_t seen = 1000;
    for (const auto end = std::chrono::steady_clock::now() + kReadingTime;
         std::chrono::steady_clock::now() < end && !HasFailure(); ++reads) {
      const std::string bytes = ReadStoredHiScore();
      const std::optional<int32_t> score = WholeScore(bytes);
      if (!score) ADD_FAILURE() << "read " << reads << " saw: " << bytes;
      if (score && *score < seen)
        ADD_FAILURE() << "read " << reads << ": " << *score << " < " << seen;
      if (score) seen = *score;
    }
    for (const pid_t child : {first, second}) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    RecordProperty(std::string("reads_while_two_games_saved_") + (nobody ? "in_place" : "renamed"),
                   reads);

    std::mt19937 random(437);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int left = 0;
    for (int round = 0; round < kKillRounds && !HasFailure(); ++round) {
      const pid_t a = StartSavingChild(seen, kFast, nobody);
      const pid_t b = StartSavingChild(seen, kSlow, nobody);
      ASSERT_GT(a, 0);
      ASSERT_GT(b, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
      kill(a, SIGKILL);
      kill(b, SIGKILL);
      waitpid(a, nullptr, 0);
      waitpid(b, nullptr, 0);
      const std::string bytes = ReadWholeFile(kHiScoreFileName);
      const std::optional<int32_t> score = WholeScore(bytes);
      EXPECT_TRUE(score.has_value()) << "round " << round << ": " << bytes;
      EXPECT_GE(score.value_or(seen), seen) << "round " << round;
      EXPECT_TRUE(OnlyWholeFilesLeft(left)) << "round " << round;
      seen = score.value_or(seen);
    }
    RecordProperty(std::string("kills_that_left_a_named_file_") + (nobody ? "in_place" : "renamed"),
                   left);
    chmod(".", 0755);
  }
}

// --- A slow disk ------------------------------------------------------------------

// The sync of the first save holds its lock longer than a game would ever
// think another save should take (six seconds, as a tired disk may).
constexpr auto kSlowDiskSync = std::chrono::seconds(6);
int syncStarted = -1;  // the pipe the first save says "in sync" on
pid_t firstSaver = -1;
std::optional<int> firstSaverStatus;  // once it has ended

void AwaitTheFirstSaver() {
  int status = 0;
  if (!firstSaverStatus && waitpid(firstSaver, &status, 0) == firstSaver) firstSaverStatus = status;
}

int SyncSlowly(int fd) {
  if (write(syncStarted, "!", 1) != 1) return EIO;
  std::this_thread::sleep_for(kSlowDiskSync);
  return fsync(fd);
}

// The second save's own sync lets the first save end before it, so that a
// second save that went ahead without the lock would land last.
int SyncAfterTheFirstSave(int fd) {
  AwaitTheFirstSaver();
  return fsync(fd);
}

struct SlowSaveCase {
  const char* name;
  const char* file;
  std::function<std::string(int32_t)> bytes;  // the file as a save of that score writes it
  std::function<int(int32_t)> save;
};

// Two games in one folder end at once on a slow disk: the higher score is
// saved first and its sync takes seconds; the lower one waits for the lock
// however long that takes and then keeps the higher, for the best score and
// for the day's best daily score alike.
TEST_F(HiScoreFaultTest, SlowDiskNeverLetsALowerScoreReplaceAHigherOne) {
  constexpr int32_t kStored = 0;
  constexpr int32_t kHigher = 520;
  constexpr int32_t kLower = 100;
  const std::string day = "2026-03-14";
  const SlowSaveCase cases[] = {
      {"the best score", kHiScoreFileName, HiScoreFileBytes, SaveHiScore},
      {"the day's best daily score", kDailyFileName,
       [&](int32_t score) { return DailyFileBytes(day, score); },
       [&](int32_t score) { return SaveDailyBest(day, score); }},
  };
  for (const SlowSaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory fresh;
    WriteFile(c.file, c.bytes(kStored));
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    syncStarted = started[1];
    firstSaverStatus.reset();
    firstSaver = fork();
    if (firstSaver == 0) {
      UseHiScoreSync(SyncSlowly);
      _exit(c.save(kHigher) == 0 ? 0 : 1);
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the first save never synced";
    close(started[0]);

    UseHiScoreSync(SyncAfterTheFirstSave);
    EXPECT_EQ(c.save(kLower), 0);
    UseHiScoreSync(nullptr);
    AwaitTheFirstSaver();
    EXPECT_EQ(firstSaverStatus, std::optional<int>(0)) << "the first save failed";
    EXPECT_EQ(ReadWholeFile(c.file), c.bytes(kHigher));
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{c.file});
  }
}

// A link planted under the name an older save used, pointing at someone
// else's file, is never followed: that file keeps its bytes and its mode.
TEST_F(HiScoreFaultTest, PlantedLinkBesideTheFileIsNeverFollowed) {
  WriteFile("victim", "precious");
  ASSERT_EQ(chmod("victim", 0600), 0);
  WriteFile(kHiScoreFileName, kStored750);
  std::filesystem::create_symlink("victim", "hiscore.txt.tmp");
  std::filesystem::create_directory("hiscore.txt.new");

  SaveHiScore(4000);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(4000));
  EXPECT_FALSE(std::filesystem::is_symlink(kHiScoreFileName));
  EXPECT_EQ(ReadWholeFile("victim"), "precious");
  struct stat victim {};
  ASSERT_EQ(stat("victim", &victim), 0);
  EXPECT_EQ(victim.st_mode & 07777, 0600u);
  EXPECT_TRUE(std::filesystem::is_symlink("hiscore.txt.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory("hiscore.txt.new"));
}

// --- A save that cannot be written -----------------------------------------------

// A small tmpfs mounted on a subdirectory, which becomes the working
// directory. Mounting needs CAP_SYS_ADMIN; without it Mounted() is false.
class SmallFileSystem {
 public:
  SmallFileSystem() {
    std::filesystem::create_directory(kMountPoint);
    mounted_ = mount("quenk-test", kMountPoint, "tmpfs", 0, "size=64k") == 0;
    if (mounted_) std::filesystem::current_path(kMountPoint);
  }
  ~SmallFileSystem() {
    if (!mounted_) return;
    std::filesystem::current_path("..");
    umount2(kMountPoint, MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  static constexpr const char* kMountPoint = "disk";
  bool mounted_ = false;
};

// Writes a filler file until the file system refuses another byte.
bool FillUp() {
  const int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(4096, 'x');
  ssize_t put = 0;
  do {
    put = write(fd, block.data(), block.size());
  } while (put > 0);
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

bool RemountReadOnly() {
  return mount(nullptr, ".", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

struct SaveFault {
  const char* name;
  bool needsMount;
  std::function<bool()> apply;  // false when the fault could not be set up
  int32_t stored;               // the score the file holds after the save of 123456
};

// A full disk has no room for a second file, but the old file's own block
// takes the new score in place; a mount that cannot be written keeps the old
// file whole and readable. No file of the save is left behind.
TEST_F(HiScoreFaultTest, SaveOnAFullOrReadOnlyDiskKeepsAWholeFile) {
  const SaveFault faults[] = {
      {"a tmpfs filled to its last block", true, FillUp, 123456},
      {"a read-only mount", true, RemountReadOnly, 750},
  };
  for (const SaveFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    TempDirectory fresh;
    std::optional<SmallFileSystem> disk;
    if (fault.needsMount) {
      disk.emplace();
      if (!disk->Mounted()) {
        std::cout << "[  NOTE    ] not run without the right to mount: " << fault.name << "\n";
        continue;
      }
    }
    WriteFile(kHiScoreFileName, kStored750);
    ASSERT_TRUE(fault.apply());

    SaveHiScore(123456);
    EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(fault.stored));
    EXPECT_EQ(SaveLeftovers(), std::vector<std::string>{});
    LoadHiScore();
    EXPECT_EQ(GameState.HiScore, fault.stored);
  }
}

// A read-only mount with no file at all: 1000, and nothing is created.
TEST_F(HiScoreFaultTest, MissingFileOnReadOnlyMountGives1000) {
  SmallFileSystem disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  ASSERT_TRUE(RemountReadOnly());
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  EXPECT_FALSE(Exists(kHiScoreFileName));
  EXPECT_EQ(SaveLeftovers(), std::vector<std::string>{});
}

// --- Files too big or too odd to read whole ------------------------------------

int64_t StatusKibibytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

// Peak resident memory added by `body`: the kernel's high-water mark is reset
// to the current size first ("5" to clear_refs), then read afterwards.
std::optional<int64_t> PeakGrowthKibibytes(const std::function<void()>& body) {
  {
    std::ofstream clear("/proc/self/clear_refs");
    if (!(clear << "5" << std::flush)) return std::nullopt;
  }
  const int64_t before = StatusKibibytes("VmRSS");
  body();
  const int64_t peak = StatusKibibytes("VmHWM");
  if (before < 0 || peak < 0) return std::nullopt;
  return peak - before;
}

constexpr off_t kGigabyte = off_t{1} << 30;

// `head`, then zeros out to `size` bytes without using the disk for them.
void WriteSparseFile(const std::string& head, off_t size) {
  WriteFile(kHiScoreFileName, head);
  ASSERT_EQ(truncate(kHiScoreFileName, size), 0);
}

std::string Junk(size_t size) {
  std::mt19937 random(437);
  std::string junk(size, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  return junk;
}

struct BigFileCase {
  const char* name;
  std::function<void()> make;
  int32_t expected;
};

// Reading looks at a fixed head of the file, so a gigabyte costs no more
// memory than a small file (the time is in hiscore_bench); the file is only
// read, never rewritten.
TEST_F(HiScoreFaultTest, HugeOrJunkFileIsReadInBoundedMemory) {
  constexpr int64_t kMemoryLimitKibibytes = 16 * 1024;
  const std::string junk = Junk(size_t{4} << 20);
  const BigFileCase cases[] = {
      {"a gigabyte with a score at its head", [] { WriteSparseFile(kStored750, kGigabyte); }, 750},
      {"a gigabyte of zero bytes", [] { WriteSparseFile("", kGigabyte); }, 0},
      {"4 MiB of random bytes", [&] { WriteFile(kHiScoreFileName, junk); }, ReadHiScoreItems(junk)},
  };
  for (const BigFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    struct stat before {};
    ASSERT_EQ(stat(kHiScoreFileName, &before), 0);
    GameState.HiScore = -1;
    const std::optional<int64_t> growth = PeakGrowthKibibytes(LoadHiScore);
    ASSERT_TRUE(growth.has_value()) << "the peak resident memory cannot be reset and read";
    EXPECT_LT(*growth, kMemoryLimitKibibytes);
    EXPECT_EQ(GameState.HiScore, c.expected);
    struct stat after {};
    ASSERT_EQ(stat(kHiScoreFileName, &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  }
}

// Things that are not plain files: reading neither blocks nor fails, the
// score is 1000, and the thing itself stays as it was.
TEST_F(HiScoreFaultTest, DirectoryOrPipeInPlaceOfTheFileGives1000) {
  const struct {
    const char* name;
    std::function<bool()> make;
    std::filesystem::file_type type;
  } cases[] = {
      {"a directory", [] { return std::filesystem::create_directory(kHiScoreFileName); },
       std::filesystem::file_type::directory},
      {"a pipe nobody writes", [] { return mkfifo(kHiScoreFileName, 0644) == 0; },
       std::filesystem::file_type::fifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory fresh;
    ASSERT_TRUE(c.make());
    GameState.HiScore = 5;
    LoadHiScore();
    EXPECT_EQ(GameState.HiScore, 1000);
    EXPECT_EQ(std::filesystem::symlink_status(kHiScoreFileName).type(), c.type);
    EXPECT_EQ(SaveLeftovers(), std::vector<std::string>{});
  }
}

}  // namespace
