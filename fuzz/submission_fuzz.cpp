// The submission path of the score server: a player name and a recording,
// as any client may send them, through the checks, the verifier's seam and
// the store. A run is taken only with a name that passes and the score its
// replay proved; nothing else may crash, hang or store anything.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/player_name.h"
#include "server/score_service.h"
#include "server/sqlite_store.h"
#include "tests/server/fake_verifier.h"

namespace {

ScoreService& Service() {
  static SqliteStore store(":memory:");
  static ScoreService service(store, FakeVerify, [] {
    ServiceOptions options;
    options.gameVersion = kFakeGameVersion;
    options.maxRecordingBytes = 4096;
    options.rates = {1e9, 1e9, 1e9, 1e9};
    options.now = [] { return int64_t{1797163200}; };  // 2026-12-13 12:00 UTC
    return options;
  }());
  return service;
}

}  // namespace

// The input: the name, a NUL byte, the recording.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string_view name = input.substr(0, split), recording = input.substr(split + 1);
  const SubmitResult result = Service().Submit(recording, name, "fuzz");
  if (result.status != 200 && result.status != 201) {
    if (result.run || result.error.empty()) abort();  // a refusal says why, and only that
    return 0;
  }
  const RunVerdict verdict = FakeVerify(recording);
  if (!result.run || !verdict.whole || !NameProblem(name).empty() ||
      result.run->run.score != verdict.score || result.run->rank < 1)
    abort();
  if (result.status == 201 && result.run->run.name != name) abort();
  return 0;
}
