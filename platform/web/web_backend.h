// The web backend: the cell screen on the page's canvas, the browser's
// keyboard, Web Audio's beep and the page's clock, built with Emscripten.
// The game runs on the browser's one thread; PauseMs yields to the page
// (Asyncify) so that it stays responsive while the game waits.
#pragma once

// Runs `program` to its end and returns its exit status; the page then says
// that the game has ended. The best score's directory is kept in the
// browser's IndexedDB.
int RunWithWebBackend(int (*program)());

// Ends the program from deep in its stack, which cannot unwind (the page's
// build has no exceptions): the page says that the game has ended with
// `status`, and the program stays asleep for good.
[[noreturn]] void EndWebProgramAsleep(int status);
