// The SDL2 backend: a window (full screen when the display allows it) showing
// the cell screen, the keyboard, a beeper, and the clock. Call it from main():
// it keeps the display on the process's main thread, as SDL needs, and runs
// `program` on a thread of its own.
#pragma once

// Runs `program` to its end and returns its exit status. SIGINT, SIGTERM or
// SIGHUP ends the process with 128 + the signal's number: the program's
// thread is stopped at its next pause, `beforeSignalExit` (when given) runs
// on the main thread, and the display is closed. Blocks until the end.
// `startWindowed` starts in the centred window instead of full screen.
int RunWithSdlBackend(int (*program)(), void (*beforeSignalExit)() = nullptr,
                      bool startWindowed = false);
