// The folder --data-dir names, judged as the best score's file is: another
// user who plants a link in a shared folder such as /tmp, or makes a folder
// everyone may write with a link inside, never chooses where root's game
// (or another player's) makes its files.
#include "programs/desktop/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/saves/hiscore_file.h"
#include "tests/support/kernel_switch.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

// A folder (`mode`) or a symbolic link (to `target`) of `owner`'s.
void MakeFolder(const std::string& path, mode_t mode, uid_t owner) {
  std::filesystem::create_directory(path);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

void MakeLink(const std::string& path, const std::string& target, uid_t owner) {
  std::filesystem::create_symlink(target, path);
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
}

struct FolderCase {
  const char* name;
  std::function<void(const std::string& victim)> make;
  std::string dataDir;
  std::string entered;  // under the test's folder; empty: refused
  const char* reason;   // when refused
};

class DataFolderTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "other users' folders and links need root";
    ASSERT_EQ(chmod(".", 0755), 0);
    MakeFolder("shared", 01777, 0);  // as /tmp
    MakeFolder("victim", 0755, 0);   // a folder of root's, such as /etc
  }

  // Runs --data-dir for root, and saves a best score where it entered; the
  // folder entered, or nothing.
  std::optional<std::string> Enter(const std::string& dataDir, std::string& said) {
    CommandLine command;
    command.dataDir = dataDir;
    testing::internal::CaptureStderr();
    const bool entered = EnterDataFolder(command);
    said = testing::internal::GetCapturedStderr();
    if (entered) SaveHiScore(5000);
    const std::string now = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    if (!entered) return std::nullopt;
    return now;
  }

  TempDirectory directory_;
};

TEST_F(DataFolderTrustTest, AFolderSomeoneElseCouldChooseIsRefused) {
  const std::string link = "a symbolic link that is not followed here";
  const std::string open = "a folder of someone else's that others may write";
  const FolderCase cases[] = {
      {"a link another user planted in a shared folder",
       [](const std::string& victim) { MakeLink("shared/data", victim, kNobody); }, "shared/data",
       "", link.c_str()},
      {"a folder another user made that everyone may write, a link inside",
       [](const std::string& victim) {
         MakeFolder("open", 0777, kNobody);
         MakeLink("open/hiscore.txt", victim + "/hiscore.txt", kNobody);
       },
       "open", "", open.c_str()},
      {"a link in such a folder, on the way",
       [](const std::string& victim) {
         MakeFolder("open", 0777, kNobody);
         MakeLink("open/data", victim, kNobody);
       },
       "open/data", "", open.c_str()},
      {"a folder of another user's that their group may write",
       [](const std::string&) { MakeFolder("group", 0770, kNobody); }, "group", "", open.c_str()},
      {"the player's own link in a shared folder",
       [](const std::string& victim) { MakeLink("shared/mine", victim, 0); }, "shared/mine",
       "victim", ""},
      {"another user's folder that only they may write",
       [](const std::string&) { MakeFolder("theirs", 0755, kNobody); }, "theirs", "theirs", ""},
      {"a shared folder itself", [](const std::string&) {}, "shared", "shared", ""},
      {"the player's own folder that everyone may write",
       [](const std::string&) { MakeFolder("mine", 0777, 0); }, "mine", "mine", ""},
  };
  const std::string victim = directory_.path() + "/victim";
  for (const char* setting : {"0", "1"}) {
    const KernelSwitch symlinks("protected_symlinks", setting);
    for (const FolderCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", protected_symlinks " + setting);
      c.make(victim);
      std::string said;
      const std::optional<std::string> entered = Enter(c.dataDir, said);
      if (c.entered.empty()) {
        EXPECT_EQ(entered, std::nullopt);
        EXPECT_EQ(said, "quenk: cannot use the data folder " + c.dataDir + ": " + c.reason + "\n");
        EXPECT_TRUE(std::filesystem::is_empty(victim)) << "a file was made where another chose";
      } else {
        EXPECT_EQ(entered, directory_.path() + "/" + c.entered) << said;
      }
      for (const char* made : {"shared/data", "shared/mine", "shared/hiscore.txt", "open", "group",
                               "theirs", "mine", "victim/hiscore.txt"}) {
        std::filesystem::remove_all(made);
      }
    }
  }
}

}  // namespace
