// The commands around the score server, run from main: --submit sends a
// recording, --player shows or keeps the player line. Both use the data
// folder the game would use.
#pragma once

#include "programs/desktop/command_line.h"

// The exit status; what there is to say is printed.
int RunSubmit(const CommandLine& command);
int RunPlayer(const CommandLine& command);
