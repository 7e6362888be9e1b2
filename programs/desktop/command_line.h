// The command line, read before any display is opened: play (full screen or
// in a window), or print the help, the version or a usage error and end.
#pragma once

#include <string>

inline constexpr int kUsageErrorStatus = 2;
inline constexpr int kOutputFailedStatus = 1;

struct CommandLine {
  bool play = true;  // false: print `output` and `errors`, then end with `status`
  bool startWindowed = false;
  int status = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error
};

// The first option that ends the program decides; an unknown one is an error.
CommandLine ReadCommandLine(int argc, const char* const argv[]);

// Prints what a command line that does not play has to say; returns its exit
// status, or kOutputFailedStatus when standard output cannot take it.
int AnswerCommandLine(const CommandLine& command);
