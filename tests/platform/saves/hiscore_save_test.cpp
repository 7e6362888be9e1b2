// Where the best score goes when "hiscore.txt" is not a plain file of the
// player's own: a link, a file with other names, another user's file, a
// pipe; and the save of a game ended by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/best_score.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/saves/hiscore_file.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

const std::string kStored750 = "hi-score\r\n 750\r\n";

void WriteFile(const std::string& name, const std::string& content, mode_t mode = 0644) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
  chmod(name.c_str(), mode);
}

struct stat StatOf(const std::string& name) {
  struct stat status {};
  EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
  return status;
}

class HiScoreSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
  }
  TempDirectory directory_;
};

// A save through a link reaches the file the link names, replaced beside
// it, and the link stays a link; a dangling link gets its file at start-up.
TEST_F(HiScoreSaveTest, LinkedFileIsSavedWhereTheLinkPoints) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::string file;                                        // where the score must land
  } cases[] = {
      {"a link to a file beside it", {{"hiscore.txt", "scores.txt"}}, "scores.txt"},
      {"a relative link into a folder", {{"hiscore.txt", "keep/best"}}, "keep/best"},
      {"a chain of two links", {{"hiscore.txt", "keep/link"}, {"keep/link", "best"}}, "keep/best"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory fresh;
    std::filesystem::create_directory("keep");
    WriteFile(c.file, kStored750);
    for (const auto& [link, target] : c.links) std::filesystem::create_symlink(target, link);

    LoadHiScore();
    EXPECT_EQ(GameState.HiScore, 750);
    SaveHiScore(4000);
    EXPECT_TRUE(std::filesystem::is_symlink(kHiScoreFileName));
    EXPECT_EQ(ReadWholeFile(c.file), HiScoreFileBytes(4000));
    EXPECT_EQ(EntriesHere().size(), c.links.size() == 1 && c.file == "scores.txt" ? 3u : 2u);
  }

  TempDirectory fresh;
  std::filesystem::create_symlink("not-yet.txt", kHiScoreFileName);
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  EXPECT_TRUE(std::filesystem::is_symlink(kHiScoreFileName));
  EXPECT_EQ(ReadWholeFile("not-yet.txt"), HiScoreFileBytes(1000));
}

// A link loop cannot be saved through; nothing else is made.
TEST_F(HiScoreSaveTest, LinkLoopIsLeftAlone) {
  std::filesystem::create_symlink("hiscore.txt", kHiScoreFileName);
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  SaveHiScore(4000);
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
  EXPECT_TRUE(std::filesystem::is_symlink(kHiScoreFileName));
}

// A rename would part the file from its other names: it is rewritten in
// place, and every name shows the new score.
TEST_F(HiScoreSaveTest, FileWithOtherNamesIsRewrittenInPlace) {
  WriteFile(kHiScoreFileName, kStored750);
  std::filesystem::create_hard_link(kHiScoreFileName, "other-name.txt");
  const ino_t inode = StatOf(kHiScoreFileName).st_ino;
  SaveHiScore(4000);
  EXPECT_EQ(StatOf(kHiScoreFileName).st_ino, inode);
  EXPECT_EQ(ReadWholeFile("other-name.txt"), HiScoreFileBytes(4000));
  EXPECT_EQ(EntriesHere(), (std::vector<std::string>{kHiScoreFileName, "other-name.txt"}));
}

// The replacement keeps the old file's mode, and its owner and group where
// the system allows: root saving into a player's file does not take it over,
// and a player saving into a file someone else owns (but lets them write)
// rewrites it in place rather than make it their own.
TEST_F(HiScoreSaveTest, ReplacementKeepsModeOwnerAndGroup) {
  WriteFile(kHiScoreFileName, kStored750, 0640);
  SaveHiScore(4000);
  EXPECT_EQ(StatOf(kHiScoreFileName).st_mode & 07777, 0640u);
  if (geteuid() != 0) GTEST_SKIP() << "owners other than the player's need root to set up";

  HandOverToUnprivileged(kHiScoreFileName);
  const struct stat players = StatOf(kHiScoreFileName);
  SaveHiScore(5000);
  const struct stat after = StatOf(kHiScoreFileName);
  EXPECT_EQ(after.st_uid, players.st_uid);
  EXPECT_EQ(after.st_gid, players.st_gid);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(5000));

  WriteFile(kHiScoreFileName, kStored750, 0666);  // root's, writable by all
  ASSERT_EQ(chown(kHiScoreFileName, 0, 0), 0);
  HandOverToUnprivileged(".");
  ASSERT_EQ(RunUnprivileged([] {
              SaveHiScore(6000);
              return 0;
            }),
            std::optional<int32_t>(0));
  const struct stat roots = StatOf(kHiScoreFileName);
  EXPECT_EQ(roots.st_uid, 0u);
  EXPECT_EQ(roots.st_gid, 0u);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(6000));
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
}

// A pipe that another program holds open is no file to replace: it stays a
// pipe and nothing is written into it.
TEST_F(HiScoreSaveTest, PipeHeldOpenByAnotherProgramIsLeftAlone) {
  ASSERT_EQ(mkfifo(kHiScoreFileName, 0644), 0);
  const int reader = open(kHiScoreFileName, O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LoadHiScore();
  EXPECT_EQ(GameState.HiScore, 1000);
  SaveHiScore(4000);
  EXPECT_TRUE(std::filesystem::is_fifo(kHiScoreFileName));
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "something was written into the pipe";
  close(reader);
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
}

// A game ended by a signal saves its score only when it is the best score
// and above what the file holds.
TEST_F(HiScoreSaveTest, RunningBestScoreIsSavedOnlyWhenAboveTheStoredOne) {
  const struct {
    const char* name;
    std::optional<std::string> stored;  // nothing: no file
    int32_t score;
    int32_t hiScore;
    bool saved;
  } cases[] = {
      {"a new best", kStored750, 900, 900, true},
      {"no file at all", std::nullopt, 900, 900, true},
      {"the best, already stored", kStored750, 750, 750, false},
      {"below the best", kStored750, 300, 750, false},
      {"the file holds more", "hi-score\r\n 5000\r\n", 900, 900, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory fresh;
    if (c.stored) WriteFile(kHiScoreFileName, *c.stored);
    GameState.Score = c.score;
    GameState.HiScore = c.hiScore;
    SaveRunningBestScore();
    const std::string expected = c.saved ? HiScoreFileBytes(c.score) : c.stored.value_or("");
    EXPECT_EQ(ReadWholeFile(kHiScoreFileName), expected);
  }
}

// Two games loaded 1000; one ends at 5000 and saves, then the other ends
// lower, or at exactly the score it loaded: the file keeps 5000. An equal
// score is written again (in the game's own form); on both routes.
TEST_F(HiScoreSaveTest, LowerScoreNeverReplacesAHigherOne) {
  const struct {
    const char* name;
    int32_t later;
    std::string stored;  // before the later save
    int32_t kept;
  } cases[] = {
      {"a lower score", 3000, HiScoreFileBytes(5000), 5000},
      {"the score the game loaded", 1000, HiScoreFileBytes(5000), 5000},
      {"the same score, written again", 5000, "hi-score\r\n05000\r\n", 5000},
      {"a higher score", 6000, HiScoreFileBytes(5000), 6000},
  };
  for (const bool inPlace : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ", renamed"));
      TempDirectory fresh;
      WriteFile(kHiScoreFileName, c.stored);
      if (inPlace) std::filesystem::create_hard_link(kHiScoreFileName, "other-name.txt");
      LoadHiScore();
      SaveHiScore(c.later);
      EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(c.kept));
    }
  }
}

// Read-only is a file with no write permission bit: root leaves it alone too.
TEST_F(HiScoreSaveTest, ReadOnlyFileIsLeftAloneByRootToo) {
  for (const mode_t mode : {0444, 0400, 0440}) {
    SCOPED_TRACE(mode);
    WriteFile(kHiScoreFileName, kStored750, mode);
    SaveHiScore(5000);
    EXPECT_EQ(ReadWholeFile(kHiScoreFileName), kStored750);
    EXPECT_EQ(StatOf(kHiScoreFileName).st_mode & 07777, mode);
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
  }
}

std::string AccessList(const std::string& name) {
  std::string list(4096, '\0');
  const ssize_t size = getxattr(name.c_str(), "system.posix_acl_access", list.data(), list.size());
  list.resize(size > 0 ? static_cast<size_t>(size) : 0);
  return list;
}

// A file whose access control list lets another user write it keeps that
// list when saved, and that user's next save lands.
TEST_F(HiScoreSaveTest, AccessControlListIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  if (std::system("command -v setfacl >/dev/null") != 0) GTEST_SKIP() << "needs setfacl (acl)";
  ASSERT_EQ(chmod(".", 0755), 0);
  WriteFile(kHiScoreFileName, kStored750, 0640);
  const std::string grant = "setfacl -m u:" + std::to_string(kNobody) + ":rw " + kHiScoreFileName;
  if (std::system(grant.c_str()) != 0) GTEST_SKIP() << "this file system takes no access lists";
  const std::string list = AccessList(kHiScoreFileName);
  ASSERT_FALSE(list.empty());

  SaveHiScore(5000);
  EXPECT_EQ(AccessList(kHiScoreFileName), list);
  EXPECT_EQ(RunUnprivileged([] {
              SaveHiScore(6000);
              return 0;
            }),
            std::optional<int32_t>(0));
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(6000));
  EXPECT_EQ(AccessList(kHiScoreFileName), list);
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
}

}  // namespace
