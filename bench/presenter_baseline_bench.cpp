// The baseline for the band-wise presenter (presenter_bench): a naive
// presenter that converts and uploads the whole surface and presents it every
// frame, changed or not, on the same offscreen software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"
#include "platform/platform.h"

namespace {

// Holds the offscreen target, its software renderer and a streaming texture of surface size.
// Creation stops at the first failure and leaves the later pointers null, which the destructor
// allows for.
struct NaivePresenter {
  explicit NaivePresenter(int scale) : pixels(kSurfaceWidth * kSurfaceHeight) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceWidth * scale, kSurfaceHeight * scale, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
    renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (renderer) {
      // Drawing stays in surface coordinates and the renderer enlarges it to the target, so
      // scaling is part of the measured cost.
      SDL_RenderSetLogicalSize(renderer, kSurfaceWidth, kSurfaceHeight);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kSurfaceWidth, kSurfaceHeight);
    }
    // Packs the palette once into opaque ARGB words, so that converting a pixel is one lookup.
    // Pure red, 255 0 0, becomes 0xFFFF0000.
    for (int index = 0; index < 256; ++index) {
      const Rgb rgb = PaletteColour(index);
      argb[index] = 0xFF000000u | (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
    }
  }
  ~NaivePresenter() {
    // The texture belongs to the renderer, and the renderer draws into the target, so they are
    // freed in that order.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
  }
  NaivePresenter(const NaivePresenter&) = delete;
  NaivePresenter& operator=(const NaivePresenter&) = delete;

  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t argb[256] = {};
  std::vector<uint32_t> pixels;
};

void PresentWholeSurface(NaivePresenter& naive, PlatformCore& core) {
  {
    // The lock covers the conversion alone; upload and present work from the private copy.
    std::lock_guard guard(core.lock);
    uint32_t* out = naive.pixels.data();
    for (const auto& row : core.screen.surface) {
      for (uint8_t index : row) *out++ = naive.argb[index];
    }
  }
  // The pitch is in bytes, four a pixel: 1280 for a 320-pixel row.
  SDL_UpdateTexture(naive.texture, nullptr, naive.pixels.data(), kSurfaceWidth * 4);
  SDL_RenderClear(naive.renderer);
  SDL_RenderCopy(naive.renderer, naive.texture, nullptr, nullptr);
  SDL_RenderPresent(naive.renderer);
}

// One naive frame at a scale of state.range(0).
void BM_NaivePresentWholeSurface(benchmark::State& state) {
  UseHeadlessBackend();
  NaivePresenter naive(static_cast<int>(state.range(0)));
  // The texture is made last, so having it means the target and renderer exist too.
  if (!naive.texture) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) PresentWholeSurface(naive, Core());
}
BENCHMARK(BM_NaivePresentWholeSurface)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
