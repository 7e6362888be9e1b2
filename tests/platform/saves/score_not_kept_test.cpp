// A best score that cannot be kept is reported, with the reason, to the
// program, which names the file on standard error; the folder it is kept in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/best_score.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/saves/hiscore_file.h"
#include "programs/desktop/data_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

int reportedError = 0;
void Remember(const char*, int error) {
  reportedError = error;
}

// The save's answer in a folder prepared by `prepare`, as a player without
// root; and what KeepBestScore reported there.
struct Outcome {
  int saved;
  int reported;
};

class ScoreNotKeptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    UseHeadlessBackend();
    reportedError = 0;
    SetScoreNotKeptReport(Remember);
  }
  void TearDown() override { SetScoreNotKeptReport(nullptr); }
  TempDirectory directory_;
};

TEST_F(ScoreNotKeptTest, EachLostSaveSaysWhy) {
  const struct {
    const char* name;
    void (*prepare)(const std::string& folder);
    int error;
  } cases[] = {
      {"a writable folder", [](const std::string&) {}, 0},
      {"a read-only folder", [](const std::string& folder) { chmod(folder.c_str(), 0555); },
       EACCES},
      {"a read-only file",
       [](const std::string&) {
         SaveHiScore(10);
         chmod(kHiScoreFileName, 0444);
       },
       EACCES},
      {"a folder deleted meanwhile",
       [](const std::string& folder) { std::filesystem::remove_all(folder); }, ENOENT},
      {"a folder in its place",
       [](const std::string&) { std::filesystem::create_directory(kHiScoreFileName); }, EISDIR},
  };
  HandOverToUnprivileged(directory_.path());
  for (const auto& c : cases) {
    const std::string folder = directory_.path() + "/" + std::to_string(&c - cases);
    std::filesystem::create_directory(folder);
    HandOverToUnprivileged(folder);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const auto result = RunUnprivileged([&c, &folder] {
      c.prepare(folder);
      KeepBestScore(2000);
      return reportedError;
    });
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(*result, c.error) << c.name << ": " << std::strerror(*result);
  }
}

// However the folder is named, the line is one line of printable text: a
// newline or an escape sequence in the name is shown as \xNN, a huge name is
// cut.
TEST_F(ScoreNotKeptTest, TheLineNamesTheFileAndTheReason) {
  const std::string huge(100000, 'd');
  const struct {
    std::string folder;
    std::string shown;
  } cases[] = {
      {"/home/ann/.local/share/quenk", "/home/ann/.local/share/quenk/hiscore.txt"},
      {"/tmp/a\nb\x1b]0;x\a", R"(/tmp/a\x0ab\x1b]0;x\x07/hiscore.txt)"},
      {"/" + huge, "/" + std::string(kShownNameLength - 1, 'd') + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScoreNotKeptLine(c.folder, EACCES),
              "quenk: the best score could not be kept in " + c.shown + ": Permission denied\n");
  }
}

TEST(DataFolderTest, UserDataFolderFollowsTheXdgRules) {
  const struct {
    const char* xdgDataHome;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/ann", "/data/quenk"},
      {nullptr, "/home/ann", "/home/ann/.local/share/quenk"},
      {"", "/home/ann", "/home/ann/.local/share/quenk"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/quenk"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDataFolder(c.xdgDataHome, c.home), c.folder)
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
  }
}

// The folder is made, with every missing parent, and becomes the one the
// best score is saved in.
TEST(DataFolderTest, TheNamedFolderIsMadeAndEntered) {
  TempDirectory directory;
  CommandLine command;
  command.dataDir = directory.path() + "/a/b";
  ASSERT_TRUE(EnterDataFolder(command));
  EXPECT_EQ(std::filesystem::current_path(), command.dataDir);
  EXPECT_EQ(SaveHiScore(1500), 0);
  EXPECT_EQ(ReadWholeFile(command.dataDir + "/hiscore.txt"), HiScoreFileBytes(1500));
  ASSERT_EQ(chdir(directory.path().c_str()), 0);

  command.dataDir = directory.path() + "/a/b/hiscore.txt/c";  // under a file
  EXPECT_FALSE(EnterDataFolder(command));
}

}  // namespace
