// The SDL2 backend: a window (full screen when the display allows it) showing
// the cell screen, the keyboard, a beeper, and the clock. Call it from main():
// it keeps the display on the process's main thread, as SDL needs, and runs
// `program` on a thread of its own.
#pragma once

// Runs `program` to its end and returns its exit status. Ctrl+C or a
// termination signal ends the process after closing the display.
// `startWindowed` starts in the centred window instead of full screen.
int RunWithSdlBackend(int (*program)(), bool startWindowed);
