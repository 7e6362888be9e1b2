// quenk-server with the stand-in verifier, for the tests that kill and
// restart a real server process.
#include "server/server_main.h"
#include "tests/server/fake_verifier.h"

int main(int argc, char** argv) {
  return RunServer(
      argc, argv, [](double) { return RunVerifier(FakeVerify); }, kFakeGameVersion);
}
