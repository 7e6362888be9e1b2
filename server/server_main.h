// quenk-server's whole run, apart from how it verifies: the program passes
// the real verifier, the tests a stand-in.
#pragma once

#include <functional>

#include "server/verified_run.h"

// Makes the verifier, given the replay time one submission may take.
using VerifierMaker = std::function<RunVerifier(double maxReplaySeconds)>;

int RunServer(int argc, char** argv, const VerifierMaker& makeVerifier, const char* gameVersion);
