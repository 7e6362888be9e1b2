// Quenk: the game on the SDL2 display. The display and the keyboard stay on
// the main thread; the game runs on its own.
#include "game/flow.h"
#include "game/hiscore_file.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  return RunWithSdlBackend(RunProgram, SaveRunningBestScore);
}
