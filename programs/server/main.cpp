// quenk-server: the shared tables of best scores, each run proved by replay.
#include "server/server_main.h"

namespace {

// Until the recording verifier is built in, this build refuses every run:
// a score it has not replayed is never taken.
RunVerifier MakeVerifier(double) {
  return [](std::string_view) {
    RunVerdict verdict;
    verdict.reason = "this build of the server cannot replay recordings";
    return verdict;
  };
}

}  // namespace

int main(int argc, char** argv) {
  return RunServer(argc, argv, MakeVerifier, QUENK_VERSION);
}
