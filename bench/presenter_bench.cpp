// Costs of drawing and of showing a frame: a clear of the whole screen, and
// the presenter's convert, upload and present of a band of changed rows
// against the whole surface, on SDL's software renderer into an offscreen
// surface scaled 1 (320 x 240) or 4 (1280 x 960, a full screen).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/presenter.h"

namespace {

void BM_PutText1200Blanks(benchmark::State& state) {
  UseHeadlessBackend();
  const std::string blanks(kRows * kColumns, ' ');
  for (auto _ : state) {
    MoveCursor(1, 1);
    PutText(blanks);
  }
}
BENCHMARK(BM_PutText1200Blanks);

// A software renderer on an offscreen surface, so no window is needed.
struct OffscreenPresenter {
  explicit OffscreenPresenter(int scale) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceWidth * scale, kSurfaceHeight * scale, 32,
                                             SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ready = renderer && OpenPresenter(*presenter, renderer);
  }
  ~OffscreenPresenter() {
    ClosePresenter(*presenter);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Presenter> presenter = std::make_unique<Presenter>();
  bool ready = false;
};

// Presents a band of state.range(0) changed pixel rows each frame, at a
// scale of state.range(1).
void BM_PresentChangedRows(benchmark::State& state) {
  UseHeadlessBackend();
  OffscreenPresenter offscreen(static_cast<int>(state.range(1)));
  if (!offscreen.ready) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  PresentFrame(*offscreen.presenter, Core());
  const int rows = static_cast<int>(state.range(0));
  const int top = (kSurfaceHeight - rows) / 2;
  for (auto _ : state) {
    {
      std::lock_guard guard(Core().lock);
      for (int row = top / kCellPixels; row <= (top + rows - 1) / kCellPixels; ++row) {
        Core().screen.changed.rows[row] = CellRun{0, kColumns - 1};
      }
    }
    benchmark::DoNotOptimize(PresentFrame(*offscreen.presenter, Core()));
  }
}
BENCHMARK(BM_PresentChangedRows)
    ->ArgNames({"rows", "scale"})
    ->ArgsProduct({{kCellPixels, kSurfaceHeight}, {1, 4}})
    ->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed: the presenter only looks.
void BM_PresentNothingChanged(benchmark::State& state) {
  UseHeadlessBackend();
  OffscreenPresenter offscreen(4);
  if (!offscreen.ready) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  PresentFrame(*offscreen.presenter, Core());
  for (auto _ : state) benchmark::DoNotOptimize(PresentFrame(*offscreen.presenter, Core()));
}
BENCHMARK(BM_PresentNothingChanged);

}  // namespace
