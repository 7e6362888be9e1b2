// The live games of the desktop program: --stream sends every game of the
// run while it is played, --watch shows one played elsewhere.
#pragma once

#include "programs/desktop/command_line.h"

// From the data folder's entry to the program's end: every game recorded
// (RecordEveryGame must be set) is sent; FinishStreaming waits for the last
// game's answer from the server and prints it.
void StartStreaming(const CommandLine& command);
void FinishStreaming();

// --watch URL: the exit status; the game's account is printed at its end.
int WatchLive(const CommandLine& command);
