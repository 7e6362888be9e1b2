// What the page's program runs, as the page asks with its arguments
// (platform/web/recordings.js, daily.js):
//   (none)               the ordinary game
//   --daily YYYY-MM-DD   the daily challenge of that day
//   --replay FILE        a recording watched in the canvas, then the end
// Every game played is recorded; the last one's recording is kept in the
// stored directory for the page (programs/web/last_game.h).
#pragma once

// Reads the arguments. Unknown ones, and a day that is not one, are reported
// on the console and leave the ordinary game.
void ChoosePageProgram(int argc, char* argv[]);

// The program chosen; returns its exit status.
int RunPageProgram();
