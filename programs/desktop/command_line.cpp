/*
 * Turns the program's arguments into a CommandLine and prints the answer of a run that ends
 * without a game. ReadCommandLine walks the arguments once from left to right, and a reader that
 * takes a value moves the shared index past it. The first malformed argument, --help or --version
 * ends the walk with a result made by Ending. Options that exclude each other are looked for only
 * after the walk, so their order on the line does not matter. AnswerCommandLine writes the texts
 * and gives the exit status.
 */
#include "programs/desktop/command_line.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/input/controls.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quenk [--window] [--data-dir DIR | --user-data] [--daily]\n"
    "             [--record FILE [--force]] [--stream URL [--name NAME]]\n"
    "       quenk [--window] --replay FILE\n"
    "       quenk [--window] --watch URL\n"
    "       quenk --verify FILE\n"
    "       quenk [--data-dir DIR | --user-data] --submit URL FILE [--name NAME]\n"
    "       quenk [--data-dir DIR | --user-data] --player [LINE]\n"
    "       quenk --help | --version\n";

constexpr std::string_view kHelpIntro =
    "\n"
    "An arcade puzzle: a hoist runs under a rail, lowers its claw, grips letters\n"
    "and stars, and lays the letters in alphabetical order onto the trucks that\n"
    "drive past below, against the clock.\n"
    "\n";

constexpr std::string_view kGamepadHeading =
    "Gamepad (any SDL knows, or SDL_GAMECONTROLLERCONFIG describes):\n";

// QUENK_BUG_URL and QUENK_HOMEPAGE must be string literals, as they are joined to the text around
// them when it is compiled.
constexpr std::string_view kHelpOptions =
    "Options:\n"
    "  --window         start in a 320 x 240 window instead of full screen\n"
    "  --data-dir DIR   keep the best scores in DIR (made when missing)\n"
    "  --user-data      keep them in $XDG_DATA_HOME/quenk (~/.local/share/quenk),\n"
    "                   as the desktop entry starts the game\n"
    "  --daily          play the daily challenge of today (UTC): the same stages\n"
    "                   for every player that day\n"
    "  --record FILE    record every game of the run: the first in FILE, the\n"
    "                   next ones in FILE-2, FILE-3, ... (before the extension)\n"
    "  --force          let --record replace files that are there\n"
    "  --replay FILE    watch a recorded game as it was played; space holds,\n"
    "                   f goes faster, Escape ends\n"
    "  --verify FILE    replay a recorded game without a display and print its\n"
    "                   score, the stage reached and its ticks; status 0 when\n"
    "                   the recording is whole and consistent, 1 when not\n"
    "  --submit URL FILE\n"
    "                   send a recorded game to the score server at URL (such as\n"
    "                   http://127.0.0.1:8080) under the name in player.txt and\n"
    "                   print its score and rank, or why the server refused it;\n"
    "                   status 0 when the server keeps the run, 1 when not\n"
    "  --stream URL     play as usual and send every game live to the score server\n"
    "                   at URL as it is played, under the name in player.txt, for\n"
    "                   others to watch; prints where to watch each game and its\n"
    "                   score and rank at its end\n"
    "  --name NAME      send under NAME instead (with the kept secret only when\n"
    "                   player.txt holds NAME)\n"
    "  --watch URL      watch a game played now, as the score server shows it\n"
    "                   (URL as --stream prints it: SERVER/live/ID); a game\n"
    "                   under way is caught up with at full speed\n"
    "  --player [LINE]  print the player line (the name's secret and the name) to\n"
    "                   take to another machine, or keep LINE copied from one\n"
    "  -h, --help       print this help and end\n"
    "  --version        print the version and the credits and end\n"
    "  --               end the options\n"
    "\n"
    "The best score is kept in hiscore.txt in the working directory unless\n"
    "--data-dir or --user-data names another, the day's best daily challenge\n"
    "score in daily.txt beside it. A daily challenge game is always recorded:\n"
    "without --record, in daily-YYYY-MM-DD.qrec.\n"
    "\n"
    "The first run sent under a name claims it: the server answers a secret,\n"
    "kept with the name in player.txt beside hiscore.txt, for the player alone;\n"
    "later runs under that name carry it. A line it replaces goes to\n"
    "player.txt.old. A name whose secret is lost stays taken.\n"
    "\n"
    "Report bugs to: " QUENK_BUG_URL
    "\n"
    "Quenk home page: <" QUENK_HOMEPAGE ">\n";

constexpr std::string_view kCredits =
    "Copyright (c) 2026 The Quenk developers. The code is under the MIT license.\n"
    "\n"
    "The glyphs are rasterised from Px_IBM_BIOS.ttf of the Ultimate Oldschool PC\n"
    "Font Pack (https://int10h.org/oldschool-pc-fonts/), (c) 2015-2016 VileR,\n"
    "licensed under the Creative Commons Attribution-ShareAlike 4.0 International\n"
    "license (CC BY-SA 4.0, https://creativecommons.org/licenses/by-sa/4.0/).\n";

// The help's column of keys and buttons; what they do starts past it.
constexpr std::size_t kHelpKeyColumn = 19;

void AppendHelpRow(std::string& text, std::string_view keys, std::string_view meaning) {
  text += "  ";
  text += keys;
  // Pads the keys to the column, or puts one space after keys that fill or overrun it: 5
  // characters get 14 spaces, 19 or more get 1.
  text += std::string(keys.size() < kHelpKeyColumn ? kHelpKeyColumn - keys.size() : 1, ' ');
  text += meaning;
  text += '\n';
}

// The keys and the pad's buttons come from the one table of controls.
std::string HelpText() {
  std::string text = std::string(kUsage) + std::string(kHelpIntro) + "Keys:\n";
  for (const KeyControl& control : kKeyControls) AppendHelpRow(text, control.keys, control.action);
  text += "\n";
  text += kGamepadHeading;
  for (const PadControl& control : kPadControls) {
    // A pad's row explains its buttons by the keys they stand for, whose meaning the rows above
    // give.
    AppendHelpRow(text, control.shortButtons, control.keys);
  }
  text += "\n";
  text += kHelpOptions;
  return text;
}

// Builds the result of a run that plays nothing: output is meant for stdout, errors for stderr.
CommandLine Ending(int status, std::string output, std::string errors) {
  CommandLine command;
  command.play = false;
  command.status = status;
  command.output = std::move(output);
  command.errors = std::move(errors);
  return command;
}

CommandLine UsageError(std::string_view problem) {
  return Ending(kUsageErrorStatus, "",
                "quenk: " + std::string(problem) + "\n" + std::string(kUsage));
}

CommandLine UnknownArgument(std::string_view argument, bool afterOptions) {
  // Before "--", a leading '-' marks a mistyped option: "-x" is an unknown option and "x" an
  // unexpected argument. After "--", both are unexpected arguments.
  const std::string_view what =
      argument.starts_with('-') && !afterOptions ? "unknown option" : "unexpected argument";
  return UsageError(std::string(what) + " '" + ShownArgument(argument) + "'");
}

constexpr std::string_view kDataDirOption = "--data-dir";

// "--data-dir DIR" or "--data-dir=DIR": the folder, advancing `i` past it;
// nullopt when the option is some other one.
std::optional<std::string_view> DataDirArgument(std::string_view argument, int argc,
                                                const char* const argv[], int& i, bool& missing) {
  missing = false;
  if (argument == kDataDirOption) {
    if (i + 1 >= argc) {
      missing = true;
      // Set but empty, not nullopt, so that the caller enters its --data-dir branch and names the
      // missing folder rather than an unknown option.
      return std::string_view();
    }
    return std::string_view(argv[++i]);
  }
  // The index is in range, as the bare option was handled above and a longer argument has a
  // character there. "--data-directory" has an 'e' in that place and falls through to nullopt.
  if (argument.starts_with(kDataDirOption) && argument[kDataDirOption.size()] == '=') {
    return argument.substr(kDataDirOption.size() + 1);
  }
  return std::nullopt;
}

// The options that take a file name, and where the name goes.
std::string* FileOption(CommandLine& command, std::string_view argument) {
  if (argument == "--record") return &command.recordPath;
  if (argument == "--replay") return &command.replayPath;
  if (argument == "--verify") return &command.verifyPath;
  return nullptr;
}

bool IsServerOption(std::string_view argument) {
  return argument == "--submit" || argument == "--name" || argument == "--player" ||
         argument == "--stream" || argument == "--watch";
}

// Whether a value stands at that index: present, not empty and not starting with "--". A single
// dash is allowed, so a file named "-run" can be given. Refusing empty values matters beyond this
// check, since an empty field in CommandLine stands for an option not given.
bool IsWord(int at, int argc, const char* const argv[]) {
  return at < argc && !std::string_view(argv[at]).empty() &&
         !std::string_view(argv[at]).starts_with("--");
}

// --submit URL FILE, --name NAME or --player [LINE] at argv[i], advancing
// `i` past what it takes; the error when it is malformed. A player line
// always holds a space, which tells it from an option when its token
// begins with '-'.
std::optional<CommandLine> ReadServerOption(CommandLine& command, int argc,
                                            const char* const argv[], int& i) {
  // A string rather than a view, so that it can be joined into the error texts.
  const std::string argument = argv[i];
  if (argument == "--submit") {
    // Both values are checked before either is taken. With --submit at index 1, indexes 2 and 3
    // are consumed and the caller's loop goes on at 4.
    if (!IsWord(i + 1, argc, argv) || !IsWord(i + 2, argc, argv)) {
      return UsageError("option '--submit' needs the server's address and a file name");
    }
    if (!command.submitUrl.empty()) return UsageError("option '--submit' given twice");
    command.submitUrl = argv[++i];
    command.submitPath = argv[++i];
  } else if (argument == "--stream" || argument == "--watch") {
    std::string& url = argument == "--stream" ? command.streamUrl : command.watchUrl;
    if (!IsWord(i + 1, argc, argv)) return UsageError("option '" + argument + "' needs an address");
    if (!url.empty()) return UsageError("option '" + argument + "' given twice");
    url = argv[++i];
  } else if (argument == "--name") {
    if (!IsWord(i + 1, argc, argv)) return UsageError("option '--name' needs a name");
    if (!command.playerName.empty()) return UsageError("option '--name' given twice");
    command.playerName = argv[++i];
  } else {
    // Reached for --player alone, as long as every other name in IsServerOption has a branch
    // above. A name added there without one would be read as --player.
    if (command.player) return UsageError("option '--player' given twice");
    command.player = true;
    const std::string_view next = i + 1 < argc ? argv[i + 1] : "";
    // The line is optional, so the next argument is taken only when it can be one: "--daily" has
    // no space and is left for the caller's loop, while "-abc name" is taken despite its dash. An
    // empty argument is left too.
    if (!next.empty() && (!next.starts_with('-') || next.find(' ') != next.npos)) {
      command.playerLine = argv[++i];
    }
  }
  return std::nullopt;
}

// Finds the first clash that involves a server option. The order of the tests decides which
// message is shown: --submit with --watch is reported as a fault of --submit.
std::optional<CommandLine> ServerOptionConflict(const CommandLine& command) {
  const bool stream = !command.streamUrl.empty();
  const bool watch = !command.watchUrl.empty();
  // Everything that starts another kind of run or belongs to one. --force is not listed: without
  // --record, Checked refuses it, and --record itself counts here.
  const bool elsewhere = !command.replayPath.empty() || !command.verifyPath.empty() ||
                         !command.recordPath.empty() || command.daily || command.startWindowed ||
                         stream || watch;
  const bool submit = !command.submitUrl.empty();
  if (submit && (elsewhere || command.player)) {
    return UsageError("--submit goes with no option but --name, --data-dir and --user-data");
  }
  if (command.player && elsewhere) {
    return UsageError("--player goes with no option but --data-dir and --user-data");
  }
  const bool dataFolder = !command.dataDir.empty() || command.userDataDir;
  // What only makes sense for a game played here. --window is left out on purpose of the test
  // below, since a watched game can be shown in a window.
  const bool played = !command.recordPath.empty() || command.daily || stream || dataFolder;
  if (watch && (played || !command.replayPath.empty() || !command.verifyPath.empty())) {
    return UsageError("--watch goes with no option but --window");
  }
  // --watch with --stream was refused above, so only the two file-reading runs remain to be
  // tested. --record and --daily pass, as they go with a streamed game.
  if (stream && (!command.replayPath.empty() || !command.verifyPath.empty())) {
    return UsageError("--stream goes with the options of play and --name");
  }
  // This also turns down --name beside --player or --watch, which the tests above let through.
  if (!command.playerName.empty() && !submit && !stream) {
    return UsageError("--name goes with --submit or --stream");
  }
  return std::nullopt;
}

// What cannot go together, once every option is read.
CommandLine Checked(CommandLine command) {
  // Comes first, so the tests below need not look at server options: --verify beside --stream, for
  // one, has been refused by then.
  if (auto conflict = ServerOptionConflict(command)) return *conflict;
  // Here watch means --replay; in ServerOptionConflict the same name stands for --watch.
  const bool watch = !command.replayPath.empty();
  const bool verify = !command.verifyPath.empty();
  const bool record = !command.recordPath.empty();
  // Watching and verifying read or write no best score.
  const bool dataFolder = !command.dataDir.empty() || command.userDataDir;
  if (verify && (watch || record || command.daily || command.startWindowed || dataFolder)) {
    return UsageError("--verify goes with no other option");
  }
  if (watch && (record || command.daily || dataFolder)) {
    return UsageError("--replay goes with no option but --window");
  }
  // Also catches --force beside --replay or --verify, as neither can have --record at this point.
  if (command.force && !record) return UsageError("--force goes with --record");
  return command;
}

}  // namespace

// Makes an argument printable on one line of an error message. Bytes outside printable ASCII, and
// the backslash itself, become \x and two hex digits, so a newline shows as \x0a and "é" in UTF-8
// as \xc3\xa9. The dots come on top of the limit, so the result can be three characters longer
// than it.
std::string ShownArgument(std::string_view argument, size_t limit) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string shown;
  for (const char c : argument) {
    // char may be signed; without the cast a byte such as 0xc3 could be negative and give a wrong
    // index into the digits below.
    const auto byte = static_cast<unsigned char>(c);
    const bool printable = byte >= 0x20 && byte < 0x7f && byte != '\\';
    const size_t width = printable ? 1 : 4;
    // Counts an escape as a whole, so none is cut in the middle. With a limit of 5, "ab" and a
    // newline need 2 + 4 = 6, and "ab..." is returned.
    if (shown.size() + width > limit) return shown + "...";
    if (printable) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xf];
    }
  }
  return shown;
}

// Starts at index 1, past the program's name. Because the walk stops at the first answer, "--help
// --bogus" prints the help while "--bogus --help" is an error, and --help even wins over clashing
// options before it.
CommandLine ReadCommandLine(int argc, const char* const argv[]) {
  CommandLine command;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    bool missing = false;
    // The game takes no plain arguments, so whatever follows "--" is refused, a second "--"
    // included.
    if (optionsEnded) return UnknownArgument(argument, true);
    if (std::string* path = FileOption(command, argument)) {
      // The same rule as IsWord: a following option is not swallowed as the file name, so
      // "--record --daily" is an error.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty() ||
          std::string_view(argv[i + 1]).starts_with("--")) {
        return UsageError("option '" + std::string(argument) + "' needs a file name");
      }
      if (!path->empty()) return UsageError("option '" + std::string(argument) + "' given twice");
      *path = argv[++i];
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--window") {
      command.startWindowed = true;
    } else if (argument == "--daily") {
      command.daily = true;
    } else if (argument == "--force") {
      command.force = true;
    } else if (argument == "--user-data") {
      command.userDataDir = true;
    } else if (const auto folder = DataDirArgument(argument, argc, argv, i, missing)) {
      // Catches the option at the end of the line, an empty next argument and "--data-dir=" with
      // nothing after it.
      if (missing || folder->empty()) return UsageError("option '--data-dir' needs a folder");
      command.dataDir = *folder;
    } else if (IsServerOption(argument)) {
      if (auto error = ReadServerOption(command, argc, argv, i)) return *error;
    } else if (argument == "--help" || argument == "-h") {
      return Ending(0, HelpText(), "");
    } else if (argument == "--version") {
      return Ending(0, "quenk " QUENK_VERSION "\n" + std::string(kCredits), "");
    } else {
      return UnknownArgument(argument, false);
    }
  }
  // Checked here, before Checked, which treats the two as one choice of data folder.
  if (command.userDataDir && !command.dataDir.empty()) {
    return UsageError("options '--data-dir' and '--user-data' exclude each other");
  }
  return Checked(std::move(command));
}

int AnswerCommandLine(const CommandLine& command) {
  std::fputs(command.errors.c_str(), stderr);
  std::fputs(command.output.c_str(), stdout);
  // stdout is buffered, so a full disk may show only when the text is flushed. ferror catches a
  // failure that came earlier, during fputs, when the flush itself has nothing left to write.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quenk: cannot write the output: %s\n", std::strerror(errno));
    return kOutputFailedStatus;
  }
  return command.status;
}
