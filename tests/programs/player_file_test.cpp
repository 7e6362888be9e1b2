// The player line and player.txt: which lines are player lines, and that the
// file is kept for the player alone, never through a link or in a file that
// is not the player's own, and never loses a secret it replaces.
#include "programs/desktop/player_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "programs/desktop/player_command.h"
#include "programs/desktop/player_line.h"
#include "tests/support/temp_directory.h"
#include "tests/support/unprivileged_run.h"

namespace {

// Puts the parser to single strings first, then the file functions to real files in a temporary
// directory. The file tests write through KeepPlayerFile or KeepPlayer, or lay an entry down by
// hand, and compare bytes, mode bits and directory entries with what ReadPlayerFile and ShowPlayer
// tell. The tests name files relatively while the functions are given the folder's path, so the
// working directory has to be that temporary directory for both to mean the same file.
const std::string kToken = "Ab0_-Ab0_-Ab0_-Ab0_-Ab0_-Ab0_-Ab0_-Ab0_-xyz";
// Valid like kToken but different from it, so a replaced line can be told from the one that
// replaced it.
const std::string kOtherToken(kPlayerTokenLength, 'Q');

// The first space after the token is the separator and what follows is the name, up to one line
// end: two spaces give the name " lead", while a token one character longer or shorter puts the
// space in the wrong place and is no player line.
TEST(PlayerLineTest, TellsPlayerLinesFromAnythingElse) {
  const struct {
    std::string text;
    std::optional<std::string> name;  // none: not a player line
  } cases[] = {
      {kToken + " Alice", "Alice"},
      {kToken + " Ann Lee", "Ann Lee"},
      {kToken + " Zoë\n", "Zoë"},
      {kToken + " Bob\r\n", "Bob"},
      {"-" + kToken.substr(1) + " Bob", "Bob"},
      {kToken + "  lead", " lead"},
      {kToken + " ", std::nullopt},
      {kToken, std::nullopt},
      {kToken + "x Alice", std::nullopt},
      {kToken.substr(1) + " Alice", std::nullopt},
      {kToken.substr(0, 42) + "= Alice", std::nullopt},
      {kToken + "\tAlice", std::nullopt},
      {kToken + " Ali\nce", std::nullopt},
      {kToken + " Alice\n\n", std::nullopt},
      {kToken + " \x1b[2JAlice", std::nullopt},
      {kToken + " " + std::string(kMaxPlayerNameBytes, 'n'), std::string(kMaxPlayerNameBytes, 'n')},
      {kToken + " " + std::string(kMaxPlayerNameBytes + 1, 'n'), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto line = ParsePlayerLine(c.text);
    // An assertion that ends the test, because below this point a parsed line is taken to have an
    // expected name to compare with.
    ASSERT_EQ(line.has_value(), c.name.has_value()) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->token, c.text.substr(0, kPlayerTokenLength));
    EXPECT_EQ(line->name, *c.name);
    // Writing the line out and parsing it again must give the same name, so a leading space or a
    // two-byte letter has to survive the round trip.
    EXPECT_EQ(ParsePlayerLine(PlayerLineText(*line))->name, line->name) << c.text;
  }
}

class PlayerFileTest : public ::testing::Test {
 protected:
  // Uses lstat so that a link would be described itself, not its target. If the call fails the
  // failure is recorded and the zeroed status is returned.
  struct stat Status(const char* name = kPlayerFileName) {
    struct stat status {};
    EXPECT_EQ(lstat(name, &status), 0) << name;
    return status;
  }
  TempDirectory directory_;
  // Taken from directory_, so it has to stay declared after it: members are initialised in the
  // order of their declaration.
  const std::string folder_ = directory_.path();
  std::string reason_;
};

TEST_F(PlayerFileTest, KeepsTheLineForThePlayerAloneWhateverTheMask) {
  // Under this mask a file created with 0666 would come out as 0644, so the 0600 below cannot be
  // owed to the mask. The mask belongs to the whole process and is put back before the first
  // assertion that could leave the test.
  const mode_t previous = umask(022);
  EXPECT_TRUE(KeepPlayerFile(folder_, {kToken, "Alice"}, reason_)) << reason_;
  EXPECT_EQ(ReadWholeFile(kPlayerFileName), kToken + " Alice\n");
  // 07777 drops the file type bits but keeps the set-id and sticky bits, so the mode must be
  // exactly 0600.
  EXPECT_EQ(Status().st_mode & 07777, 0600u);
  // A file that others could read is closed to them before a secret goes in.
  chmod(kPlayerFileName, 0644);
  EXPECT_TRUE(KeepPlayerFile(folder_, {kOtherToken, "Bob"}, reason_)) << reason_;
  umask(previous);
  EXPECT_EQ(Status().st_mode & 07777, 0600u);
  const PlayerFile read = ReadPlayerFile(folder_);
  ASSERT_EQ(read.state, PlayerFileState::Kept);
  EXPECT_EQ(read.line.token, kOtherToken);
  EXPECT_EQ(read.line.name, "Bob");
  // Nothing else lies in the folder although the line was replaced by another: moving the former
  // line aside is done by KeepPlayer, not by KeepPlayerFile.
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kPlayerFileName});
}

TEST_F(PlayerFileTest, RefusesLinksOtherNamesAndFilesNotThePlayers) {
  std::ofstream("target.txt") << kToken << " Alice\n";
  // Gives the target the mode a player file has, so that the refusal of a link to it is not owed
  // to its permissions.
  chmod("target.txt", 0600);
  const struct {
    const char* what;
    std::function<bool()> make;  // false: this machine cannot make it
  } cases[] = {
      {"a symbolic link", [] { return symlink("target.txt", kPlayerFileName) == 0; }},
      {"a hard link", [] { return link("target.txt", kPlayerFileName) == 0; }},
      {"a folder", [] { return mkdir(kPlayerFileName, 0700) == 0; }},
      {"another user's file",
       [] {
         // The order matters: once the first name is unlinked the file has a single name again, so
         // only its owner is left as a ground for refusal. Changing the owner takes root, hence
         // the case is skipped for other users.
         return link("target.txt", kPlayerFileName) == 0 && unlink("target.txt") == 0 &&
                geteuid() == 0 && chown(kPlayerFileName, kNobody, kNobody) == 0;
       }},
  };
  for (const auto& c : cases) {
    // Clears what the former case made; for a link this removes the link and leaves the target.
    std::filesystem::remove(kPlayerFileName);
    if (!std::filesystem::exists("target.txt")) std::ofstream("target.txt") << kToken << " Alice\n";
    if (!c.make()) {
      std::cout << "not tried here: " << c.what << "\n";
      continue;
    }
    EXPECT_EQ(ReadPlayerFile(folder_).state, PlayerFileState::Refused) << c.what;
    EXPECT_FALSE(KeepPlayerFile(folder_, {kOtherToken, "Bob"}, reason_)) << c.what;
    EXPECT_FALSE(reason_.empty()) << c.what;
    // The last case unlinks the target, so there is nothing to compare then. In the others a write
    // through the link would show up here.
    if (std::filesystem::exists("target.txt")) {
      EXPECT_EQ(ReadWholeFile("target.txt"), kToken + " Alice\n") << c.what;
    }
  }
}

TEST_F(PlayerFileTest, TellsAMissingFileFromOneWithoutALine) {
  EXPECT_EQ(ReadPlayerFile(folder_).state, PlayerFileState::None);
  EXPECT_FALSE(ShowPlayer(folder_).errors.empty());
  // The second content begins with a good player line, but the file must hold that one line and
  // nothing more.
  for (const std::string& content : {std::string("not a line\n"), kToken + " Alice\nsecond\n"}) {
    // The stream is a temporary and closes at the end of this statement, so the content is in the
    // file before it is read.
    std::ofstream(kPlayerFileName, std::ios::trunc) << content;
    EXPECT_EQ(ReadPlayerFile(folder_).state, PlayerFileState::Malformed) << content;
    EXPECT_EQ(ShowPlayer(folder_).status, kCommandFailedStatus) << content;
  }
}

TEST_F(PlayerFileTest, KeepingALineOfAnotherNameMovesTheFormerOneAside) {
  const CommandResult first = KeepPlayer(folder_, kToken + " Alice\n");
  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(ShowPlayer(folder_).output, kToken + " Alice\n");
  // The same line again leaves nothing aside.
  EXPECT_EQ(KeepPlayer(folder_, kToken + " Alice").status, 0);
  // The repeated text had no newline and the first one did, so a missing line end does not make it
  // another line.
  EXPECT_FALSE(std::filesystem::exists(kFormerPlayerFileName));
  const CommandResult second = KeepPlayer(folder_, kOtherToken + " Bob");
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(ShowPlayer(folder_).output, kOtherToken + " Bob\n");
  EXPECT_EQ(ReadWholeFile(kFormerPlayerFileName), kToken + " Alice\n");
  // The line moved aside still holds a secret and has to be as private as the current one.
  EXPECT_EQ(Status(kFormerPlayerFileName).st_mode & 07777, 0600u);
}

TEST_F(PlayerFileTest, AMalformedLineIsRefusedUnshownAndNothingKept) {
  // No token at all, a token two characters short, and a token without a name.
  for (const std::string& text : {std::string("Alice"), kToken.substr(2) + " Alice", kToken}) {
    const CommandResult result = KeepPlayer(folder_, text);
    EXPECT_EQ(result.status, kCommandFailedStatus) << text;
    // The refused text may hold a secret, so the message must not repeat it.
    EXPECT_EQ(result.errors.find(text), std::string::npos) << result.errors;
    EXPECT_TRUE(result.output.empty());
  }
  EXPECT_TRUE(EntriesHere().empty());
}

}  // namespace
