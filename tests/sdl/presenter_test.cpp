// The presenter on SDL's software renderer, drawing into an offscreen
// surface: colours, whole-number scaling with a letterbox, and frames that
// carry only the changed rows.
#include "platform/sdl/presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/glyphs.h"
#include "platform/palette.h"

namespace {

// 700 x 500 fits the surface twice over, with 30 pixels to spare at the
// sides and 10 at the top and bottom.
constexpr int kTargetWidth = 700;
constexpr int kTargetHeight = 500;
constexpr int kScale = 2;
constexpr int kLeft = 30;
constexpr int kTop = 10;

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = SDL_CreateRGBSurfaceWithFormat(0, kTargetWidth, kTargetHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    ASSERT_TRUE(OpenPresenter(*presenter, renderer)) << SDL_GetError();
    std::lock_guard guard(Core().lock);
    ResetCellScreen(Core().screen);
  }

  void TearDown() override {
    ClosePresenter(*presenter);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
  }

  static void Write(int row, int column, int foreground, int background, std::string_view text) {
    std::lock_guard guard(Core().lock);
    SetScreenColours(Core().screen, foreground, background);
    MoveScreenCursor(Core().screen, row, column);
    OutputText(Core().screen, text);
  }

  Rgb TargetPixel(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(target->pixels) + y * target->pitch;
    uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
            static_cast<uint8_t>(argb)};
  }

  // The colour shown for surface pixel (x, y): both corners of its square.
  Rgb Shown(int x, int y) const {
    const Rgb first = TargetPixel(kLeft + x * kScale, kTop + y * kScale);
    const Rgb last = TargetPixel(kLeft + x * kScale + kScale - 1, kTop + y * kScale + kScale - 1);
    EXPECT_TRUE(Same(first, last)) << "pixel " << x << "," << y << " is not one square";
    return first;
  }

  static bool Same(Rgb a, Rgb b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }

  // Whether a cell shows glyph `glyph` in the given colours, pixel for pixel.
  bool CellShows(int row, int column, int glyph, int foreground, int background) const {
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        const bool lit = kGlyphRows[glyph][y] & (0x80 >> x);
        const Rgb want = PaletteColour(lit ? foreground : background);
        if (!Same(Shown((column - 1) * 8 + x, (row - 1) * 8 + y), want)) return false;
      }
    }
    return true;
  }

  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Presenter> presenter = std::make_unique<Presenter>();
};

TEST_F(PresenterTest, ShowsCellsInThePaletteScaledTwiceInsideABlackLetterbox) {
  Write(1, 1, 14, 1, std::string(kRows * kColumns, ' '));
  Write(2, 3, 6, 1, "A");
  ASSERT_TRUE(PresentFrame(*presenter, Core()));
  EXPECT_TRUE(CellShows(2, 3, 'A', 6, 1));  // brown has green 85
  EXPECT_TRUE(CellShows(1, 1, ' ', 14, 1));
  EXPECT_TRUE(CellShows(kRows, kColumns, ' ', 14, 1));
  const Rgb black = PaletteColour(0);
  EXPECT_TRUE(Same(TargetPixel(kLeft - 1, kTop), black));
  EXPECT_TRUE(Same(TargetPixel(kLeft, kTop - 1), black));
  EXPECT_TRUE(Same(TargetPixel(kLeft + kSurfaceWidth * kScale, kTop), black));
  EXPECT_TRUE(Same(TargetPixel(kLeft, kTop + kSurfaceHeight * kScale), black));
}

TEST_F(PresenterTest, PresentsNothingWhenNothingChanged) {
  ASSERT_TRUE(PresentFrame(*presenter, Core()));
  EXPECT_FALSE(PresentFrame(*presenter, Core()));
  Write(5, 5, 15, 0, "");  // an empty text paints nothing
  EXPECT_FALSE(PresentFrame(*presenter, Core()));
  presenter->redrawAll = true;  // as after the window was exposed
  EXPECT_TRUE(PresentFrame(*presenter, Core()));
}

TEST_F(PresenterTest, AFrameOfOneChangedRowKeepsTheRowsBefore) {
  Write(1, 1, 15, 4, std::string(kRows * kColumns, ' '));
  Write(3, 1, 10, 4, "QUENK");
  ASSERT_TRUE(PresentFrame(*presenter, Core()));
  Write(kRows - 1, kColumns, 11, 2, "\xdb");
  ASSERT_TRUE(PresentFrame(*presenter, Core()));
  EXPECT_TRUE(CellShows(kRows - 1, kColumns, 0xdb, 11, 2));
  EXPECT_TRUE(CellShows(3, 1, 'Q', 10, 4));
  EXPECT_TRUE(CellShows(3, 5, 'K', 10, 4));
  EXPECT_TRUE(CellShows(kRows, 1, ' ', 15, 4));
}

}  // namespace
