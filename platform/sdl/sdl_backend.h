// The SDL2 backend: a window (full screen when the display allows it) showing
// the cell screen, the keyboard, a beeper, and the clock. Call it from main():
// `program` runs on the process's main thread, as SDL needs for its display,
// and the display is served in the program's pauses.
#pragma once

// Runs `program` to its end and returns its exit status. SIGINT, SIGTERM or
// SIGHUP ends the process with 128 + the signal's number: at the program's
// next pause `beforeSignalExit` (when given) runs and the display is closed.
// A program that reaches no pause within 2 s (longer while a save is under
// way) is ended without the callback. Blocks until the end.
// `startWindowed` starts in the centred window instead of full screen.
int RunWithSdlBackend(int (*program)(), void (*beforeSignalExit)() = nullptr,
                      bool startWindowed = false);
