// What a command that does not play (--submit, --player) has to say and the
// status it ends with, kept apart from printing so tests can read it.
#pragma once

#include <string>
#include <utility>

struct CommandResult {
  int status = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error
};

inline constexpr int kCommandFailedStatus = 1;

inline CommandResult Failed(std::string line) {
  return {kCommandFailedStatus, "", "quenk: " + std::move(line) + "\n"};
}
