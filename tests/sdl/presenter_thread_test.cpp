// The presenter's thread and the game's thread share the core: whatever frame
// the presenter shows is the screen between two whole screen operations,
// never one half painted, on both paths. Under ThreadSanitizer this also
// checks the locking.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/palette.h"
#include "platform/platform.h"
#include "platform/sdl/presenter.h"
#include "tests/sdl/presented_window.h"

namespace {

constexpr char kFullBlock = '\xdb';  // every pixel of the cell in the foreground
constexpr int kColours[] = {2, 4};
constexpr int kScreens = 2000;
constexpr int kScreensPerFrame = 20;  // at least 100 looks, then

// Whether every pixel of the window shows the same one of the two colours
// (compared as raw pixels: this runs on every frame, under ThreadSanitizer
// too).
bool ShowsOneWholeScreen(const PresentedWindow& shown) {
  const Rgb first = shown.Pixel(0, 0);
  if (!SameRgb(first, PaletteColour(kColours[0])) && !SameRgb(first, PaletteColour(kColours[1]))) {
    return false;
  }
  const SDL_Surface* framebuffer = SDL_GetWindowSurface(shown.window());
  const auto* pixels = static_cast<const uint8_t*>(framebuffer->pixels);
  const uint32_t firstPixel = *reinterpret_cast<const uint32_t*>(pixels);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + y * framebuffer->pitch);
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (row[x] != firstPixel) return false;
    }
  }
  return true;
}

class PresenterThreadTest : public ::testing::TestWithParam<PresentPath> {};

// The game fills the whole screen with full blocks, in one colour, then the
// other, one PutText each, while the presenter shows frames as fast as it
// can, so that the two overlap many times.
TEST_P(PresenterThreadTest, FramesShowOnlyWholeScreenOperations) {
  const DummyVideo video;
  ASSERT_TRUE(video.Up()) << SDL_GetError();
  PresentedWindow shown(GetParam(), kSurfaceWidth, kSurfaceHeight);
  ASSERT_TRUE(shown.Open()) << SDL_GetError();
  SetColour(kColours[0], 0);
  MoveCursor(1, 1);
  PutText(std::string(kRows * kColumns, kFullBlock));

  std::atomic<int> framesShown{0};
  std::atomic<int> looks{0};  // frames tried: a screen the picture shows already makes none
  std::atomic<bool> gameDone{false};
  std::thread game([&] {
    const std::string screen(kRows * kColumns, kFullBlock);
    for (int i = 1; i <= kScreens; ++i) {
      // Counted before the screen is written: a look begun after this
      // point may already be the one that shows it.
      const int looksBefore = looks;
      SetColour(kColours[i % 2], 0);
      MoveCursor(1, 1);
      PutText(screen);
      // A mutex is not fair: a game that always takes it back at once
      // could starve the presenter, so now and then it waits for the
      // presenter to look twice (the second look begun after the write).
      if (i % kScreensPerFrame != 0) continue;
      while (looks < looksBefore + 2) std::this_thread::yield();
    }
    gameDone = true;
  });
  int torn = 0;
  while (!gameDone) {
    const bool drew = PresentFrame(shown.presenter(), Core());
    ++looks;
    if (!drew) continue;
    ++framesShown;
    if (!ShowsOneWholeScreen(shown)) ++torn;
  }
  game.join();

  EXPECT_EQ(torn, 0) << "of " << framesShown << " frames";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PresenterThreadTest,
                         ::testing::Values(PresentPath::kRenderer, PresentPath::kFramebuffer),
                         PathName);

}  // namespace
