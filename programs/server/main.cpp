// quenk-server: the shared tables of best scores, each run proved by replay.
#include "server/live/live_replay_worker.h"
#include "server/replay_verifier.h"
#include "server/server_main.h"

int main(int argc, char** argv) {
  const std::string version = ReplayGameVersion();
  return RunServer(argc, argv, MakeReplayVerifier, version.c_str(), ServeLiveReplay);
}
