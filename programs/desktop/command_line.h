// The command line, read before any display is opened: play (full screen or
// in a window, the ordinary game or the daily challenge, recorded or not),
// watch or verify a recording, or print the help, the version or a usage
// error and end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kUsageErrorStatus = 2;
inline constexpr int kOutputFailedStatus = 1;

struct CommandLine {
  bool play = true;  // false: print `output` and `errors`, then end with `status`
  bool startWindowed = false;
  bool daily = false;      // --daily: today's (UTC) daily challenge
  std::string recordPath;  // --record FILE: every game of the run recorded
  bool force = false;      // --force: a recording may replace a file
  std::string replayPath;  // --replay FILE: watch it in the window
  std::string verifyPath;  // --verify FILE: replay it without a display
  // Where the best score is kept: the working folder when both are unset.
  std::string dataDir;       // --data-dir DIR
  bool userDataDir = false;  // --user-data: $XDG_DATA_HOME/quenk, as the desktop entry asks
  std::string submitUrl;     // --submit URL FILE: the score server's address
  std::string submitPath;    // and the recording sent to it
  std::string streamUrl;     // --stream URL: every game sent live to the score server
  std::string watchUrl;      // --watch URL: a game played elsewhere, watched live
  std::string playerName;    // --name NAME: the name --submit or --stream sends under
  bool player = false;       // --player [LINE]: show the player line, or keep LINE
  std::string playerLine;
  int status = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error
};

// The first option that ends the program decides; an unknown one, a missing
// file name or options that cannot go together are errors. "--" ends the
// options (the game takes no other argument).
CommandLine ReadCommandLine(int argc, const char* const argv[]);

// Prints what a command line that does not play has to say; returns its exit
// status, or kOutputFailedStatus when standard output cannot take it.
int AnswerCommandLine(const CommandLine& command);

// An argument as an error message may show it: control characters and bytes
// outside printable ASCII as \xNN, at most `limit` characters.
inline constexpr size_t kShownArgumentLength = 40;
std::string ShownArgument(std::string_view argument, size_t limit = kShownArgumentLength);

// A file or folder name in a message, shown the same way: a name keeps a
// message on one line and sends the terminal nothing but text.
inline constexpr size_t kShownNameLength = 160;
inline std::string ShownName(std::string_view name) {
  return ShownArgument(name, kShownNameLength);
}
