// Quenk in a web browser: the game on the web backend, built with Emscripten.
// The page chooses what runs (programs/web/page_program.h).
#include "platform/web/web_backend.h"
#include "programs/web/page_program.h"

int main(int argc, char* argv[]) {
  ChoosePageProgram(argc, argv);
  return RunWithWebBackend(RunPageProgram);
}
