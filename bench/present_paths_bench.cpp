// A frame of ordinary play on each presenter path, in a window of SDL's
// dummy video driver (whose framebuffer update costs nothing, so this is the
// drawing alone): the cells a tick changes (the hoist's head, a truck's cab,
// the clock) at 1x and at 3x (a 1024 x 768 full screen).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/presenter.h"

namespace {

constexpr int kWidths[] = {320, 1024};
constexpr int kHeights[] = {240, 768};

struct DummyWindow {
  DummyWindow(PresentPath path, int width, int height) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, width, height, 0);
    if (!window) return;
    if (path == PresentPath::kFramebuffer) {
      ready = OpenFramebufferPresenter(*presenter, window);
      return;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ready = renderer && OpenPresenter(*presenter, renderer);
  }
  ~DummyWindow() {
    ClosePresenter(*presenter);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  DummyWindow(const DummyWindow&) = delete;
  DummyWindow& operator=(const DummyWindow&) = delete;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Presenter> presenter = std::make_unique<Presenter>();
  bool ready = false;
};

// What a tick of play draws, in one of two colours by turns, so that every
// frame changes the same cells.
void DrawTick(int turn) {
  SetColour(turn % 2 ? 14 : 13, 1);
  MoveCursor(6, 10);
  PutText("\xda\xc2\xbf");
  MoveCursor(7, 10);
  PutText("\xb3 \xb3");
  MoveCursor(25, 3);
  PutText("\xdb\xdb");
  MoveCursor(30, 30);
  PutText("time 42");
}

// state.range(0): 0 the renderer, 1 the framebuffer; state.range(1): the
// scale, 1 or 3.
void BM_PresentTickFrame(benchmark::State& state) {
  UseHeadlessBackend();
  const int size = state.range(1) == 1 ? 0 : 1;
  DummyWindow shown(state.range(0) == 0 ? PresentPath::kRenderer : PresentPath::kFramebuffer,
                    kWidths[size], kHeights[size]);
  if (!shown.ready) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  PresentFrame(*shown.presenter, Core());
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DrawTick(++turn);
    state.ResumeTiming();
    benchmark::DoNotOptimize(PresentFrame(*shown.presenter, Core()));
  }
}
BENCHMARK(BM_PresentTickFrame)
    ->ArgNames({"framebuffer", "scale"})
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
