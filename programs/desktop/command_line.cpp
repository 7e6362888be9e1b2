#include "programs/desktop/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kUsage =
    "Usage: quenk [--window]\n"
    "       quenk --help | --version\n";

constexpr std::string_view kHelpBody =
    "\n"
    "An arcade puzzle: a hoist runs under a rail, lowers its claw, grips letters\n"
    "and stars, and lays the letters in alphabetical order onto the trucks that\n"
    "drive past below, against the clock.\n"
    "\n"
    "Keys:\n"
    "  arrow keys (held)  move the hoist left, right, up and down\n"
    "  space              grip or release what lies between the claw's jaws\n"
    "  Escape             in a stage: the quit dialog; on the title screen: leave\n"
    "  Y / N              answer the quit dialog (Escape also means no)\n"
    "  Alt+Enter          switch between full screen and a window\n"
    "\n"
    "Gamepad (any SDL knows, or SDL_GAMECONTROLLERCONFIG describes):\n"
    "  d-pad, left stick  the arrow keys, held\n"
    "  A (bottom button)  space\n"
    "  B (right), Start   Escape\n"
    "  Y (top), X (left)  Y and N in the quit dialog\n"
    "\n"
    "Options:\n"
    "  --window   start in a 320 x 240 window instead of full screen\n"
    "  --help     print this help and end\n"
    "  --version  print the version and the credits and end\n"
    "\n"
    "The best score is kept in hiscore.txt in the working directory.\n";

constexpr std::string_view kCredits =
    "Copyright (c) 2026 The Quenk developers. The code is under the MIT license.\n"
    "\n"
    "The glyphs are rasterised from Px_IBM_BIOS.ttf of the Ultimate Oldschool PC\n"
    "Font Pack (https://int10h.org/oldschool-pc-fonts/), (c) 2015-2016 VileR,\n"
    "licensed under the Creative Commons Attribution-ShareAlike 4.0 International\n"
    "license (CC BY-SA 4.0, https://creativecommons.org/licenses/by-sa/4.0/).\n";

CommandLine Ending(int status, std::string output, std::string errors) {
  CommandLine command;
  command.play = false;
  command.status = status;
  command.output = std::move(output);
  command.errors = std::move(errors);
  return command;
}

CommandLine UsageError(std::string_view argument) {
  const std::string_view what =
      argument.starts_with('-') ? "unknown option" : "unexpected argument";
  const std::string error = "quenk: " + std::string(what) + " '" + std::string(argument) + "'\n";
  return Ending(kUsageErrorStatus, "", error + std::string(kUsage));
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const argv[]) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--window") {
      command.startWindowed = true;
    } else if (argument == "--help") {
      return Ending(0, std::string(kUsage) + std::string(kHelpBody), "");
    } else if (argument == "--version") {
      return Ending(0, "quenk " QUENK_VERSION "\n" + std::string(kCredits), "");
    } else {
      return UsageError(argument);
    }
  }
  return command;
}

int AnswerCommandLine(const CommandLine& command) {
  std::fputs(command.errors.c_str(), stderr);
  std::fputs(command.output.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quenk: cannot write the output: %s\n", std::strerror(errno));
    return kOutputFailedStatus;
  }
  return command.status;
}
