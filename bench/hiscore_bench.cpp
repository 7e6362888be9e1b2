// Costs of the hi-score file: reading a file that never ends or a gigabyte,
// reading the most the reader ever looks at, and one save with its sync to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/best_score.h"
#include "game/game_state.h"
#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_reader.h"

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

// A sparse file of a gigabyte with a score at its head: only the head is read.
void BM_LoadGigabyteFile(benchmark::State& state) {
  ScratchDirectory scratch;
  SaveHiScore(750);
  std::filesystem::resize_file(kHiScoreFileName, std::uintmax_t{1} << 30);
  for (auto _ : state) {
    LoadHiScore();
    benchmark::DoNotOptimize(GameState.HiScore);
  }
  if (GameState.HiScore != 750) state.SkipWithError("the score at the head was not read");
}
BENCHMARK(BM_LoadGigabyteFile)->Unit(benchmark::kMicrosecond);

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
