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
constexpr int kLeastScreens = 500;
constexpr int kLeastFrames = 50;

// Whether every pixel of the window shows the same one of the two colours.
bool ShowsOneWholeScreen(const PresentedWindow& shown) {
  const Rgb first = shown.Pixel(0, 0);
  if (!SameRgb(first, PaletteColour(kColours[0])) && !SameRgb(first, PaletteColour(kColours[1]))) {
    return false;
  }
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (!SameRgb(shown.Pixel(x, y), first)) return false;
    }
  }
  return true;
}

class PresenterThreadTest : public ::testing::TestWithParam<PresentPath> {};

// The game fills the whole screen with full blocks, in one colour, then the
// other, one PutText each, while the presenter shows frames as fast as it
// can; both go on until each has done enough to overlap many times.
TEST_P(PresenterThreadTest, FramesShowOnlyWholeScreenOperations) {
  const DummyVideo video;
  ASSERT_TRUE(video.Up()) << SDL_GetError();
  PresentedWindow shown(GetParam(), kSurfaceWidth, kSurfaceHeight);
  ASSERT_TRUE(shown.Open()) << SDL_GetError();
  SetColour(kColours[0], 0);
  MoveCursor(1, 1);
  PutText(std::string(kRows * kColumns, kFullBlock));

  std::atomic<int> framesShown{0};
  std::atomic<bool> gameDone{false};
  std::thread game([&] {
    const std::string screen(kRows * kColumns, kFullBlock);
    for (int i = 0; i < kLeastScreens || framesShown < kLeastFrames; ++i) {
      SetColour(kColours[i % 2], 0);
      MoveCursor(1, 1);
      PutText(screen);
    }
    gameDone = true;
  });
  int torn = 0;
  while (!gameDone) {
    if (!PresentFrame(shown.presenter(), Core())) continue;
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
