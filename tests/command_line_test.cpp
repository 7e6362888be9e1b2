// The command line: what each option asks for, read without any display.
#include "programs/desktop/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Puts a program name in front, because the reader takes its arguments as main does, with the
// program at index 0: Read({"--window"}) passes a count of 2. The vector is a copy, so the
// insertion leaves a test's case table alone. No null pointer follows the last argument; the count
// is the bound.
CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quenk");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// A regular expression, not plain text: the brackets are escaped because bare ones would open a
// character class.
const char* const kUsageLine = R"(Usage: quenk \[--window\] \[--daily\] .*)";
// Compared character for character after an error line, so a change to the program's usage text,
// its spacing or its last newline has to be made here too.
const char* const kUsage =
    "Usage: quenk [--window] [--daily] [--record FILE [--force]]\n"
    "       quenk [--window] --replay FILE\n"
    "       quenk --verify FILE\n"
    "       quenk --help | --version\n";
const char* const kVersionLine = R"(quenk [0-9]+\.[0-9]+\.[0-9]+)";

// A text without a newline comes back whole, since find then gives npos. The patterns need a
// single line: '.' does not match a newline and regex_match must cover everything it is given.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(CommandLineTest, PlaysFullScreenOrInAWindow) {
  const CommandLine none = Read({});
  EXPECT_TRUE(none.play);
  EXPECT_FALSE(none.startWindowed);
  const CommandLine window = Read({"--window"});
  EXPECT_TRUE(window.play);
  EXPECT_TRUE(window.startWindowed);
  EXPECT_TRUE(window.output.empty() && window.errors.empty());
}

TEST(CommandLineTest, HelpAndVersionEndWithStatus0OnStandardOutput) {
  // Arguments count from left to right and the first of --help and --version decides: --version
  // before --help prints the version, and a bad option after --help is not reported.
  const struct {
    std::vector<const char*> arguments;
    const char* firstLine;  // a pattern
    const char* alsoSays;
  } cases[] = {
      {{"--help"}, kUsageLine, "Alt+Enter"},
      {{"--window", "--help"}, kUsageLine, "--version"},
      {{"--version"}, kVersionLine, "Px_IBM_BIOS.ttf"},
      {{"--version", "--help"}, kVersionLine, "CC BY-SA 4.0"},
      {{"--help", "--bogus"}, kUsageLine, "hiscore.txt"},
      {{"--help"}, kUsageLine, "--record FILE"},
      {{"--help"}, kUsageLine, "daily.txt"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    const std::string shown = c.arguments.front();
    EXPECT_FALSE(command.play) << shown;
    EXPECT_EQ(command.status, 0) << shown;
    EXPECT_TRUE(std::regex_match(FirstLine(command.output), std::regex(c.firstLine)))
        << shown << ": " << FirstLine(command.output);
    EXPECT_NE(command.output.find(c.alsoSays), std::string::npos) << shown;
    EXPECT_TRUE(command.errors.empty()) << shown;
  }
}

TEST(CommandLineTest, AnythingElseIsAOneLineErrorAndTheUsageWithStatus2) {
  // Options are matched whole: there is no short -h, and --window=yes is not split at the '='. An
  // empty argument is an error too, and a bad option ahead of --help wins over it.
  const struct {
    std::vector<const char*> arguments;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "quenk: unknown option '--bogus'"},
      {{"-h"}, "quenk: unknown option '-h'"},
      {{"--window=yes"}, "quenk: unknown option '--window=yes'"},
      {{"--window", "stage2"}, "quenk: unexpected argument 'stage2'"},
      {{""}, "quenk: unexpected argument ''"},
      {{"--bogus", "--help"}, "quenk: unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    EXPECT_FALSE(command.play) << c.error;
    EXPECT_EQ(command.status, kUsageErrorStatus) << c.error;
    EXPECT_TRUE(command.output.empty()) << c.error;
    EXPECT_EQ(command.errors, std::string(c.error) + "\n" + kUsage);
  }
}

TEST(CommandLineTest, RecordReplayVerifyAndDailyTakeTheirFiles) {
  const CommandLine record = Read({"--daily", "--record", "run.qrec", "--force", "--window"});
  EXPECT_TRUE(record.play && record.daily && record.force && record.startWindowed);
  EXPECT_EQ(record.recordPath, "run.qrec");
  const CommandLine watch = Read({"--window", "--replay", "-odd name"});
  // The word after --replay is the file name even with a leading dash and a space in it.
  EXPECT_TRUE(watch.play && watch.startWindowed);
  EXPECT_EQ(watch.replayPath, "-odd name");
  const CommandLine verify = Read({"--verify", "run.qrec"});
  // play stays true for --verify, so it does not tell a game from a check by itself; a filled
  // verifyPath does.
  EXPECT_TRUE(verify.play);
  EXPECT_EQ(verify.verifyPath, "run.qrec");
  EXPECT_TRUE(verify.recordPath.empty() && verify.replayPath.empty() && !verify.daily);
}

TEST(CommandLineTest, AMissingFileOrOptionsThatDoNotGoTogetherAreErrors) {
  // An empty name counts as missing, and --daily after --verify is not taken for a file name.
  // --verify is refused on either side of another option, and with --replay it is --verify's
  // message that is shown.
  const struct {
    std::vector<const char*> arguments;
    const char* error;
  } cases[] = {
      {{"--record"}, "quenk: option '--record' needs a file name"},
      {{"--replay", ""}, "quenk: option '--replay' needs a file name"},
      {{"--verify", "--daily"}, "quenk: option '--verify' needs a file name"},
      {{"--record", "a", "--record", "b"}, "quenk: option '--record' given twice"},
      {{"--verify", "a", "--window"}, "quenk: --verify goes with no other option"},
      {{"--daily", "--verify", "a"}, "quenk: --verify goes with no other option"},
      {{"--replay", "a", "--verify", "b"}, "quenk: --verify goes with no other option"},
      {{"--replay", "a", "--daily"}, "quenk: --replay goes with no option but --window"},
      {{"--replay", "a", "--record", "b"}, "quenk: --replay goes with no option but --window"},
      {{"--force"}, "quenk: --force goes with --record"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    EXPECT_FALSE(command.play) << c.error;
    EXPECT_EQ(command.status, kUsageErrorStatus) << c.error;
    EXPECT_EQ(command.errors, std::string(c.error) + "\n" + kUsage);
  }
}

}  // namespace
