// The presenter's thread and the game's thread share the core: whatever frame
// the presenter shows is the screen between two whole screen operations,
// never one half painted. Under ThreadSanitizer this also checks the locking.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/palette.h"
#include "platform/platform.h"
#include "platform/sdl/presenter.h"

namespace {

constexpr char kFullBlock = '\xdb';  // every pixel of the cell in the foreground
constexpr int kColours[] = {2, 4};
constexpr int kLeastScreens = 500;
constexpr int kLeastFrames = 50;

uint32_t Argb(int colour) {
  const Rgb rgb = PaletteColour(colour);
  return 0xFF000000u | (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
}

// Whether every pixel of the target shows the same one of the two colours.
bool ShowsOneWholeScreen(const SDL_Surface* target) {
  const auto* first = static_cast<const uint32_t*>(target->pixels);
  if (*first != Argb(kColours[0]) && *first != Argb(kColours[1])) return false;
  for (int y = 0; y < target->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(target->pixels) + y * target->pitch);
    for (int x = 0; x < target->w; ++x) {
      if (row[x] != *first) return false;
    }
  }
  return true;
}

// The game fills the whole screen with full blocks, in one colour, then the
// other, one PutText each, while the presenter shows frames as fast as it
// can; both go on until each has done enough to overlap many times.
TEST(PresenterThreadTest, FramesShowOnlyWholeScreenOperations) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceWidth, kSurfaceHeight, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  auto presenter = std::make_unique<Presenter>();
  ASSERT_TRUE(OpenPresenter(*presenter, renderer)) << SDL_GetError();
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
    if (!PresentFrame(*presenter, Core())) continue;
    ++framesShown;
    if (!ShowsOneWholeScreen(target)) ++torn;
  }
  game.join();

  EXPECT_EQ(torn, 0) << "of " << framesShown << " frames";
  ClosePresenter(*presenter);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace
