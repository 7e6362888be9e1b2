// The submission path of the score server: a player name and a recording,
// as any client may send them, through the checks, the verifier and the
// store. A run is taken only with a name that passes and the score its
// replay proved; nothing else may crash, hang or store anything. The first
// byte chooses the verifier: the game's own replay, or the tests' stand-in
// (whose recordings the fuzzer can forge, so that runs reach the store).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/player_name.h"
#include "server/replay_verifier.h"
#include "server/score_service.h"
#include "server/sqlite_store.h"
#include "tests/server/fake_verifier.h"

namespace {

ServiceOptions Options(std::string version) {
  ServiceOptions options;
  options.gameVersion = std::move(version);
  options.maxRecordingBytes = 4096;
  options.rates = {1e9, 1e9, 1e9, 1e9};
  options.now = [] { return int64_t{1797163200}; };  // 2026-12-13 12:00 UTC
  return options;
}

ScoreService& Service(bool replayed) {
  static SqliteStore store(":memory:");
  static ScoreService fake(store, FakeVerify, Options(kFakeGameVersion));
  static ScoreService real(store, MakeReplayVerifier(1.0), Options(ReplayGameVersion()));
  return replayed ? real : fake;
}

}  // namespace

// The input: which verifier, the name, a NUL byte, the recording.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool replayed = data[0] & 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string_view name = input.substr(0, split), recording = input.substr(split + 1);
  const SubmitResult result = Service(replayed).Submit(recording, name, "fuzz");
  if (result.status != 200 && result.status != 201) {
    if (result.run || result.error.empty()) abort();  // a refusal says why, and only that
    return 0;
  }
  const PlayerName player = ReadPlayerName(name);
  if (!result.run || !player.problem.empty() || result.run->rank < 1) abort();
  // Kept under the name as claimed: the one sent, or one that reads alike.
  if (result.status == 201 && ReadPlayerName(result.run->run.name).skeleton != player.skeleton)
    abort();
  if (replayed) return 0;
  const RunVerdict verdict = FakeVerify(recording);
  if (!verdict.whole || result.run->run.score != verdict.score) abort();
  return 0;
}
