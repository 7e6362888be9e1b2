// quenk-server's whole run, apart from how it verifies: the program passes
// the real verifier, the tests a stand-in.
#pragma once

#include <functional>

#include "server/verified_run.h"

// Makes the verifier, given the replay time one submission may take.
using VerifierMaker = std::function<RunVerifier(double maxReplaySeconds)>;

// Replays a live game as its chunks arrive, in a worker process of its own
// (server/live/live_replay.h); null: live games are proved when they end.
using LiveWorkerMain = int (*)(int in, int out);

int RunServer(int argc, char** argv, const VerifierMaker& makeVerifier, const char* gameVersion,
              LiveWorkerMain liveWorker = nullptr);
