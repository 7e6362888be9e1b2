// Quenk in a web browser: the game on the web backend, built with Emscripten.
#include "game/flow.h"
#include "platform/web/web_backend.h"

int main() {
  return RunWithWebBackend(RunProgram);
}
