// The program flow: start-up, the title, the instructions, then each game,
// recorded when asked, and its best score kept.
#pragma once

// Runs the whole program on the installed backend; returns the exit status.
int RunProgram();
