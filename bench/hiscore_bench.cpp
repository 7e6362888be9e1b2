// Costs of the hi-score file: reading a file that never ends, reading the
// most the reader ever looks at, and one save with its sync to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "game/hiscore_file.h"

namespace {

// A scratch working directory for the life of the object.
struct ScratchDirectory {
  ScratchDirectory() : previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    std::filesystem::current_path(path);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path previous;
  std::filesystem::path path;
};

void BM_LoadEndlessFile(benchmark::State& state) {
  ScratchDirectory scratch;
  std::filesystem::create_symlink("/dev/zero", kHiScoreFileName);
  for (auto _ : state) {
    LoadHiScore();
    benchmark::DoNotOptimize(GameState.HiScore);
  }
}
BENCHMARK(BM_LoadEndlessFile);

// Blanks all the way: every character is looked at and none ends an item.
void BM_ReadBlanks(benchmark::State& state) {
  const std::string content(static_cast<size_t>(state.range(0)), ' ');
  for (auto _ : state) benchmark::DoNotOptimize(ReadHiScoreItems(content));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadBlanks)->Arg(64 * 1024);

void BM_SaveHiScore(benchmark::State& state) {
  ScratchDirectory scratch;
  int32_t value = 0;
  for (auto _ : state) SaveHiScore(value++);
}
BENCHMARK(BM_SaveHiScore)->Unit(benchmark::kMicrosecond);

}  // namespace
