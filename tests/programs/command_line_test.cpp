// The command line: what each option asks for, read without any display.
#include "programs/desktop/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Runs argument lists through ReadCommandLine and checks the CommandLine that comes back: either
// play is set along with the options' values, or play is false with a status and a text in output
// or errors. Read puts the program's name in front, so the tables hold just what a user would
// type. Error texts are compared whole, with kUsage behind the message, while help and version are
// matched by a pattern on their first line and a phrase anywhere in the output.
CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quenk");
  // The vector has no null after its last entry, as main's argv would, so the reader has to go by
  // the count.
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// A regular expression, so the usage's own brackets and bar are escaped. The closing ".*" takes
// the rest of the line, because regex_match must cover all of it.
const char* const kUsageLine = R"(Usage: quenk \[--window\] \[--data-dir DIR \| --user-data\] .*)";
// Compared character by character behind each expected error, so a change to the program's usage
// text has to be made here too.
const std::string kUsage =
    "Usage: quenk [--window] [--data-dir DIR | --user-data] [--daily]\n"
    "             [--record FILE [--force]] [--stream URL [--name NAME]]\n"
    "       quenk [--window] --replay FILE\n"
    "       quenk [--window] --watch URL\n"
    "       quenk --verify FILE\n"
    "       quenk [--data-dir DIR | --user-data] --submit URL FILE [--name NAME]\n"
    "       quenk [--data-dir DIR | --user-data] --player [LINE]\n"
    "       quenk --help | --version\n";
const char* const kVersionLine = R"(quenk [0-9]+\.[0-9]+\.[0-9]+)";

std::string FirstLine(const std::string& text) {
  // Without a newline, find returns npos and substr gives the whole text.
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

TEST(CommandLineTest, NamesTheDataFolderAndEndsOptionsAtDoubleDash) {
  // --data-dir takes the next argument whatever it looks like: in "--data-dir --window" the folder
  // is "--window" and the game stays full screen. A "--" with nothing after it is accepted and
  // changes nothing.
  const struct {
    std::vector<const char*> arguments;
    const char* dataDir;
    bool userData;
    bool windowed;
  } cases[] = {
      {{"--data-dir", "/tmp/q"}, "/tmp/q", false, false},
      {{"--data-dir=/tmp/q", "--window"}, "/tmp/q", false, true},
      {{"--data-dir", "--window"}, "--window", false, false},
      {{"--user-data"}, "", true, false},
      {{"--window", "--"}, "", false, true},
      {{"--"}, "", false, false},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    // front() needs at least one argument, so a case with an empty list cannot be added to this
    // table.
    const std::string shown = c.arguments.front();
    EXPECT_TRUE(command.play) << shown << ": " << command.errors;
    EXPECT_EQ(command.dataDir, c.dataDir) << shown;
    EXPECT_EQ(command.userDataDir, c.userData) << shown;
    EXPECT_EQ(command.startWindowed, c.windowed) << shown;
  }
}

TEST(CommandLineTest, HelpAndVersionEndWithStatus0OnStandardOutput) {
  // The first argument that settles the matter wins. "--help --bogus" still prints the help and
  // "--version --help" the version, while "--bogus --help" in the next test is an error.
  const struct {
    std::vector<const char*> arguments;
    const char* firstLine;  // a pattern
    const char* alsoSays;
  } cases[] = {
      {{"--help"}, kUsageLine, "Alt+Enter"},
      {{"-h"}, kUsageLine, "Report bugs to: https://"},
      {{"--window", "-h", "--bogus"}, kUsageLine, "--data-dir DIR"},
      {{"--window", "--help"}, kUsageLine, "--version"},
      {{"--version"}, kVersionLine, "Px_IBM_BIOS.ttf"},
      {{"--version", "--help"}, kVersionLine, "CC BY-SA 4.0"},
      {{"--help", "--bogus"}, kUsageLine, "hiscore.txt"},
      {{"--help"}, kUsageLine, "--record FILE"},
      {{"--help"}, kUsageLine, "daily.txt"},
      {{"--help"}, kUsageLine, "--submit URL FILE"},
      {{"--help"}, kUsageLine, "player.txt"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    const std::string shown = c.arguments.front();
    EXPECT_FALSE(command.play) << shown;
    EXPECT_EQ(command.status, 0) << shown;
    EXPECT_TRUE(std::regex_match(FirstLine(command.output), std::regex(c.firstLine)))
        << shown << ": " << FirstLine(command.output);
    // A plain search through the whole output, not a pattern, so the dots in "Px_IBM_BIOS.ttf"
    // stand for themselves.
    EXPECT_NE(command.output.find(c.alsoSays), std::string::npos) << shown;
    EXPECT_TRUE(command.errors.empty()) << shown;
  }
}

TEST(CommandLineTest, AnythingElseIsAOneLineErrorAndTheUsageWithStatus2) {
  // After "--" even "--help" is an ordinary argument, which the program does not take. An empty
  // folder name counts as a missing one, in both spellings. Bytes outside printable ASCII are
  // echoed as \x and two hex digits, so é shows as \xc3\xa9; a backslash becomes \x5c, which keeps
  // a typed backslash apart from an escape.
  const struct {
    std::vector<const char*> arguments;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "quenk: unknown option '--bogus'"},
      {{"-x"}, "quenk: unknown option '-x'"},
      {{"--", "--help"}, "quenk: unexpected argument '--help'"},
      {{"--", "-"}, "quenk: unexpected argument '-'"},
      {{"--data-dir"}, "quenk: option '--data-dir' needs a folder"},
      {{"--data-dir="}, "quenk: option '--data-dir' needs a folder"},
      {{"--data-dir", ""}, "quenk: option '--data-dir' needs a folder"},
      {{"--data-dir", "/a", "--user-data"},
       "quenk: options '--data-dir' and '--user-data' exclude each other"},
      {{"--\x1b[2J\x07"}, R"(quenk: unknown option '--\x1b[2J\x07')"},
      {{"a\\b\tc\x7f\xc3\xa9"}, R"(quenk: unexpected argument 'a\x5cb\x09c\x7f\xc3\xa9')"},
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
    // The whole of errors is compared, so a second complaint about the same command line would
    // fail the test.
    EXPECT_EQ(command.errors, std::string(c.error) + "\n" + kUsage);
  }
}

TEST(CommandLineTest, RecordReplayVerifyAndDailyTakeTheirFiles) {
  const CommandLine record = Read({"--daily", "--record", "run.qrec", "--force", "--window"});
  EXPECT_TRUE(record.play && record.daily && record.force && record.startWindowed);
  EXPECT_EQ(record.recordPath, "run.qrec");
  // A file name may begin with a single dash and hold a space.
  const CommandLine watch = Read({"--window", "--replay", "-odd name"});
  EXPECT_TRUE(watch.play && watch.startWindowed);
  EXPECT_EQ(watch.replayPath, "-odd name");
  const CommandLine verify = Read({"--verify", "run.qrec"});
  // play is true for --verify as well, so it is verifyPath that tells this from an ordinary game.
  EXPECT_TRUE(verify.play);
  EXPECT_EQ(verify.verifyPath, "run.qrec");
  EXPECT_TRUE(verify.recordPath.empty() && verify.replayPath.empty() && !verify.daily);
}

TEST(CommandLineTest, StreamGoesWithPlayAndWatchWithTheWindow) {
  // The name is optional with --stream: the second case leaves it empty and is still accepted.
  const struct {
    std::vector<const char*> arguments;
    const char* stream;
    const char* watch;
    const char* name;
  } cases[] = {
      {{"--stream", "http://h:8080", "--daily", "--record", "r", "--window", "--name", "Ann"},
       "http://h:8080",
       "",
       "Ann"},
      {{"--user-data", "--stream", "http://h"}, "http://h", "", ""},
      {{"--window", "--watch", "http://h/live/ab12"}, "", "http://h/live/ab12", ""},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    EXPECT_TRUE(command.play) << command.errors;
    EXPECT_EQ(command.streamUrl, c.stream);
    EXPECT_EQ(command.watchUrl, c.watch);
    EXPECT_EQ(command.playerName, c.name);
  }
}

// A player line is taken after --player when it cannot be an option: it
// holds a space, which no option does, even when its token begins with '-'.
TEST(CommandLineTest, SubmitNameAndPlayerTakeTheirArguments) {
  // A dash and 42 letters make a 43-character token, then a space and a name. The space is what
  // makes it a player line: "--player -x", in the next test, is an unknown option. The string must
  // outlive the table, which keeps its c_str() pointer.
  const std::string line = "-" + std::string(42, 'a') + " Ann Lee";
  // --submit takes two arguments, and the second may begin with a dash, as "-odd" does. The
  // argument of --player may be left out: in "--player --data-dir d" the next word has no space,
  // so it is read as an option and the player line stays empty.
  const struct {
    std::vector<const char*> arguments;
    const char* url;
    const char* path;
    const char* name;
    bool player;
    const char* playerLine;
    const char* dataDir;
  } cases[] = {
      {{"--submit", "http://h:8080/", "run.qrec"}, "http://h:8080/", "run.qrec", "", false, "", ""},
      {{"--name", "Ann Lee", "--submit", "u", "-odd", "--data-dir", "d"},
       "u",
       "-odd",
       "Ann Lee",
       false,
       "",
       "d"},
      {{"--player"}, "", "", "", true, "", ""},
      {{"--player", "--data-dir", "d"}, "", "", "", true, "", "d"},
      {{"--user-data", "--player", line.c_str()}, "", "", "", true, line.c_str(), ""},
      {{"--player", "TOKEN Alice", "--data-dir=d"}, "", "", "", true, "TOKEN Alice", "d"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    const std::string shown = c.arguments.front();
    EXPECT_TRUE(command.play) << shown << ": " << command.errors;
    EXPECT_EQ(command.submitUrl, c.url) << shown;
    EXPECT_EQ(command.submitPath, c.path) << shown;
    EXPECT_EQ(command.playerName, c.name) << shown;
    // The flag is needed beside playerLine, which is empty both for a bare --player and when the
    // option is not given.
    EXPECT_EQ(command.player, c.player) << shown;
    EXPECT_EQ(command.playerLine, c.playerLine) << shown;
    EXPECT_EQ(command.dataDir, c.dataDir) << shown;
  }
}

TEST(CommandLineTest, AMissingFileOrOptionsThatDoNotGoTogetherAreErrors) {
  // Unlike --data-dir, these options do not take a following "--" option as their value: "--verify
  // --daily" lacks a file name, and "--watch --window" an address.
  const struct {
    std::vector<const char*> arguments;
    // Where two options clash, one message is expected, and it need not come from the option typed
    // first: "--replay a --verify b" gets the complaint of --verify, and "--stream u --submit u a"
    // that of --submit.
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
      {{"--verify", "a", "--data-dir", "d"}, "quenk: --verify goes with no other option"},
      {{"--user-data", "--verify", "a"}, "quenk: --verify goes with no other option"},
      {{"--replay", "a", "--data-dir=d"}, "quenk: --replay goes with no option but --window"},
      {{"--replay", "a", "--user-data"}, "quenk: --replay goes with no option but --window"},
      {{"--force"}, "quenk: --force goes with --record"},
      {{"--submit", "http://h"},
       "quenk: option '--submit' needs the server's address and a file name"},
      {{"--submit", "http://h", "--name", "A"},
       "quenk: option '--submit' needs the server's address and a file name"},
      {{"--submit", "u", "a", "--submit", "u", "b"}, "quenk: option '--submit' given twice"},
      {{"--submit", "u", "a", "--window"},
       "quenk: --submit goes with no option but --name, --data-dir and --user-data"},
      {{"--daily", "--submit", "u", "a"},
       "quenk: --submit goes with no option but --name, --data-dir and --user-data"},
      {{"--submit", "u", "a", "--verify", "b"},
       "quenk: --submit goes with no option but --name, --data-dir and --user-data"},
      {{"--submit", "u", "a", "--player"},
       "quenk: --submit goes with no option but --name, --data-dir and --user-data"},
      {{"--submit", "u", "a", "--name"}, "quenk: option '--name' needs a name"},
      {{"--submit", "u", "a", "--name", ""}, "quenk: option '--name' needs a name"},
      {{"--name", "A", "--name", "B", "--submit", "u", "a"}, "quenk: option '--name' given twice"},
      {{"--name", "Alice"}, "quenk: --name goes with --submit or --stream"},
      {{"--name", "Alice", "--player"}, "quenk: --name goes with --submit or --stream"},
      {{"--name", "Alice", "--watch", "u"}, "quenk: --name goes with --submit or --stream"},
      {{"--stream"}, "quenk: option '--stream' needs an address"},
      {{"--watch", "--window"}, "quenk: option '--watch' needs an address"},
      {{"--stream", "u", "--stream", "v"}, "quenk: option '--stream' given twice"},
      {{"--stream", "u", "--replay", "a"},
       "quenk: --stream goes with the options of play and --name"},
      {{"--stream", "u", "--submit", "u", "a"},
       "quenk: --submit goes with no option but --name, --data-dir and --user-data"},
      {{"--watch", "u", "--daily"}, "quenk: --watch goes with no option but --window"},
      {{"--watch", "u", "--stream", "v"}, "quenk: --watch goes with no option but --window"},
      {{"--data-dir", "d", "--watch", "u"}, "quenk: --watch goes with no option but --window"},
      {{"--watch", "u", "--replay", "a"}, "quenk: --watch goes with no option but --window"},
      {{"--player", "--record", "a"},
       "quenk: --player goes with no option but --data-dir and --user-data"},
      {{"--player", "--player"}, "quenk: option '--player' given twice"},
      {{"--player", "-x"}, "quenk: unknown option '-x'"},
  };
  for (const auto& c : cases) {
    const CommandLine command = Read(c.arguments);
    EXPECT_FALSE(command.play) << c.error;
    EXPECT_EQ(command.status, kUsageErrorStatus) << c.error;
    EXPECT_EQ(command.errors, std::string(c.error) + "\n" + kUsage);
  }
}

// However long or strange, an argument is echoed as at most a line's worth of
// printable characters, cut between escapes, never inside one.
TEST(CommandLineTest, EchoesArgumentsShortenedWithControlCharactersEscaped) {
  const std::string huge(100000, 'x');
  // The limit counts the echoed characters, without the "..." behind them. An argument of exactly
  // that length is shown whole. With two places left, a four-character escape does not fit and is
  // dropped entirely. Ten newlines take 40 characters and fit, eleven would take 44 and are cut
  // back to ten, so the last two cases hold just while kShownArgumentLength is from 40 to 43.
  const struct {
    std::string argument;
    std::string shown;
  } cases[] = {
      {huge, std::string(kShownArgumentLength, 'x') + "..."},
      {std::string(kShownArgumentLength, 'y'), std::string(kShownArgumentLength, 'y')},
      {std::string(kShownArgumentLength - 2, 'z') + "\x1b",
       std::string(kShownArgumentLength - 2, 'z') + "..."},
      {std::string(10, '\n'), std::string(R"(\x0a)") + R"(\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a)"},
      {std::string(11, '\n'), std::string(R"(\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a)") + "..."},
  };
  for (const auto& c : cases) {
    // A failure names the case by its length, which differs from case to case, since the argument
    // itself may be 100000 characters long.
    EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.argument.size();
    const char* arguments[] = {"quenk", c.argument.c_str()};
    const CommandLine command = ReadCommandLine(2, arguments);
    // The same shortened form must reach the real error message. Newlines in the argument are
    // escaped by then, so the first line holds the complete message and the usage begins after it.
    EXPECT_EQ(FirstLine(command.errors), "quenk: unexpected argument '" + c.shown + "'");
  }
}

}  // namespace
