// "hiscore.txt" in a directory everyone may write, such as /tmp: another user
// plants a link there under that name, to a file of their choosing, and
// waits for root or another player to save a score. The save follows a
// symbolic link there only where the kernel's protection would, and writes no
// file with other names there, whether the kernel's switches
// (fs.protected_symlinks, fs.protected_hardlinks) are on or off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/best_score.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/saves/hiscore_file.h"
#include "tests/support/kernel_switch.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

constexpr uid_t kOtherUser = 65533;  // a user who is neither the player nor nobody
const std::string kPrecious = "precious, not a score\n";

struct Player {
  const char* name;
  uid_t player;    // who saves
  uid_t attacker;  // who plants the link
};

struct Attack {
  const char* name;
  // Plants "shared/hiscore.txt", made by `attacker`, aimed at `victim`.
  void (*plant)(const std::string& victim, uid_t attacker);
  bool victimExists;
};

void PlantSymbolicLink(const std::string& victim, uid_t attacker) {
  std::filesystem::create_symlink(victim, "shared/hiscore.txt");
  ASSERT_EQ(lchown("shared/hiscore.txt", attacker, attacker), 0);
}

// Made by root here, as the attacker could with fs.protected_hardlinks off.
void PlantHardLink(const std::string& victim, uid_t) {
  std::filesystem::create_hard_link(victim, "shared/hiscore.txt");
}

void WriteVictim(const std::string& path, uid_t owner) {
  std::ofstream(path, std::ios::binary) << kPrecious;
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
}

// Saves as `user` in "shared"; true when the body ran to its end.
bool SaveAs(uid_t user, int32_t score) {
  const auto save = [score] {
    LoadHiScore();
    SaveHiScore(score);
    return 0;
  };
  if (user == geteuid()) return save() == 0;
  return RunAsUser(user, save).has_value();
}

class HiScoreSharedDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "other users and a root-owned sticky directory need root";
    ResetProgramState();
    UseHeadlessBackend();
    directory_.emplace();
    ASSERT_EQ(chmod(".", 0755), 0);
    std::filesystem::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
  }
  std::optional<TempDirectory> directory_;
};

// The victim: a file of root's (a system file) when root saves, the player's
// own notes when a player saves; whatever the switches say, it keeps its
// bytes, a missing one is not made, and the planted name is left as it is.
TEST_F(HiScoreSharedDirectoryTest, PlantedLinkIsNeverFollowedToWrite) {
  const Player players[] = {{"root saving", 0, kNobody}, {"a player saving", kNobody, kOtherUser}};
  const Attack attacks[] = {{"a symbolic link to a file", PlantSymbolicLink, true},
                            {"a dangling symbolic link", PlantSymbolicLink, false},
                            {"a hard link to a file", PlantHardLink, true}};
  int switchSettings = 0;
  for (const char* setting : {"0", "1"}) {
    KernelSwitch symlinks("protected_symlinks", setting);
    KernelSwitch hardlinks("protected_hardlinks", setting);
    switchSettings += symlinks.Set() && hardlinks.Set() ? 1 : 0;
    for (const Player& player : players) {
      for (const Attack& attack : attacks) {
        SCOPED_TRACE(std::string(player.name) + ", " + attack.name + ", switches " + setting);
        // In a directory of the player's, where the player may make files.
        const std::string home = directory_->path() + "/home";
        std::filesystem::create_directories(home);
        ASSERT_EQ(chown(home.c_str(), player.player, player.player), 0);
        const std::string victim = home + "/victim";
        std::filesystem::remove("shared/hiscore.txt");
        std::filesystem::remove(victim);
        if (attack.victimExists) WriteVictim(victim, player.player);
        attack.plant(victim, player.attacker);
        std::filesystem::current_path("shared");
        EXPECT_TRUE(SaveAs(player.player, 5000));
        std::filesystem::current_path("..");
        if (attack.victimExists) {
          EXPECT_EQ(ReadWholeFile(victim), kPrecious);
        } else {
          EXPECT_FALSE(std::filesystem::exists(victim)) << "the save made the file the link names";
        }
        EXPECT_EQ(std::filesystem::symlink_status("shared/hiscore.txt").type(),
                  attack.plant == PlantHardLink ? std::filesystem::file_type::regular
                                                : std::filesystem::file_type::symlink);
        EXPECT_EQ(std::vector<std::string>{"hiscore.txt"}, [] {
          std::filesystem::current_path("shared");
          auto names = EntriesHere();
          std::filesystem::current_path("..");
          return names;
        }()) << "the save left a file beside it";
      }
    }
  }
  // Whether both settings of the switches could be tried, for the log.
  RecordProperty("kernel_switch_settings_tried", switchSettings);
}

// Links the kernel itself follows in a shared directory keep working: the
// player's own, and the directory owner's.
TEST_F(HiScoreSharedDirectoryTest, LinkOfThePlayerOrTheDirectoryOwnerIsFollowed) {
  const struct {
    const char* name;
    uid_t linkOwner;
  } owners[] = {{"the player's own link", kNobody}, {"the directory owner's link", 0}};
  for (const auto& owner : owners) {
    SCOPED_TRACE(owner.name);
    std::filesystem::remove("shared/hiscore.txt");
    const std::string kept = directory_->path() + "/kept";
    WriteVictim(kept, kNobody);
    ASSERT_EQ(chmod(".", 0777), 0);
    std::filesystem::create_symlink(kept, "shared/hiscore.txt");
    ASSERT_EQ(lchown("shared/hiscore.txt", owner.linkOwner, owner.linkOwner), 0);
    std::filesystem::current_path("shared");
    EXPECT_TRUE(SaveAs(kNobody, 5000));
    std::filesystem::current_path("..");
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(ReadWholeFile(kept), HiScoreFileBytes(5000));
    EXPECT_TRUE(std::filesystem::is_symlink("shared/hiscore.txt"));
  }
}

}  // namespace
