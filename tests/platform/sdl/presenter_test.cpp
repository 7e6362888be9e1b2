// The presenter on both paths, in a window on SDL's dummy video driver:
// colours, whole-number scaling with a letterbox, frames that carry only the
// changed cells, and a whole redraw when it is due.
#include "platform/sdl/presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/glyphs.h"
#include "platform/palette.h"
#include "tests/platform/sdl/presented_window.h"

namespace {

// 700 x 500 fits the surface twice over, with 30 pixels to spare at the
// sides and 10 at the top and bottom.
constexpr int kWindowWidth = 700;
constexpr int kWindowHeight = 500;
constexpr int kScale = 2;
constexpr int kLeft = 30;
constexpr int kTop = 10;

class PresenterTest : public ::testing::TestWithParam<PresentPath> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(video.Up()) << SDL_GetError();
    {
      std::lock_guard guard(Core().lock);
      ResetCellScreen(Core().screen);
    }
    shown = std::make_unique<PresentedWindow>(GetParam(), kWindowWidth, kWindowHeight);
    ASSERT_TRUE(shown->Open()) << SDL_GetError();
  }

  void TearDown() override { shown.reset(); }

  static void Write(int row, int column, int foreground, int background, std::string_view text) {
    std::lock_guard guard(Core().lock);
    SetScreenColours(Core().screen, foreground, background);
    MoveScreenCursor(Core().screen, row, column);
    OutputText(Core().screen, text);
  }

  bool Present() { return PresentFrame(shown->presenter(), Core()); }

  // The colour shown for surface pixel (x, y): both corners of its square.
  Rgb Shown(int x, int y, int scale = kScale, int left = kLeft, int top = kTop) const {
    const Rgb first = shown->Pixel(left + x * scale, top + y * scale);
    const Rgb last = shown->Pixel(left + x * scale + scale - 1, top + y * scale + scale - 1);
    EXPECT_TRUE(SameRgb(first, last)) << "pixel " << x << "," << y << " is not one square";
    return first;
  }

  // Whether a cell shows glyph `glyph` in the given colours, pixel for pixel.
  bool CellShows(int row, int column, int glyph, int foreground, int background, int scale = kScale,
                 int left = kLeft, int top = kTop) const {
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        const bool lit = kGlyphRows[glyph][y] & (0x80 >> x);
        const Rgb want = PaletteColour(lit ? foreground : background);
        const Rgb got = Shown((column - 1) * 8 + x, (row - 1) * 8 + y, scale, left, top);
        if (!SameRgb(got, want)) return false;
      }
    }
    return true;
  }

  bool LetterboxBlackAround(int left, int top, int scale) const {
    const Rgb black = PaletteColour(0);
    return SameRgb(shown->Pixel(left - 1, top), black) &&
           SameRgb(shown->Pixel(left, top - 1), black) &&
           SameRgb(shown->Pixel(left + kSurfaceWidth * scale, top), black) &&
           SameRgb(shown->Pixel(left, top + kSurfaceHeight * scale), black);
  }

  DummyVideo video;
  std::unique_ptr<PresentedWindow> shown;
};

TEST_P(PresenterTest, ShowsCellsInThePaletteScaledTwiceInsideABlackLetterbox) {
  Write(1, 1, 14, 1, std::string(kRows * kColumns, ' '));
  Write(2, 3, 6, 1, "A");
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(2, 3, 'A', 6, 1));  // brown has green 85
  EXPECT_TRUE(CellShows(1, 1, ' ', 14, 1));
  EXPECT_TRUE(CellShows(kRows, kColumns, ' ', 14, 1));
  EXPECT_TRUE(LetterboxBlackAround(kLeft, kTop, kScale));
}

TEST_P(PresenterTest, PresentsNothingWhenNothingChanged) {
  ASSERT_TRUE(Present());
  EXPECT_FALSE(Present());
  Write(5, 5, 15, 0, "");  // an empty text paints nothing
  EXPECT_FALSE(Present());
  Write(5, 5, 15, 0, " ");  // a blank where there was one, in its colours
  EXPECT_FALSE(Present());
  shown->presenter().redrawAll = true;  // as after the window was exposed
  EXPECT_TRUE(Present());
}

TEST_P(PresenterTest, AFrameOfOneChangedCellKeepsTheCellsAround) {
  Write(1, 1, 15, 4, std::string(kRows * kColumns, ' '));
  Write(3, 1, 10, 4, "QUENK");
  ASSERT_TRUE(Present());
  Write(kRows - 1, kColumns, 11, 2, "\xdb");
  Write(3, 3, 12, 4, "E");
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(kRows - 1, kColumns, 0xdb, 11, 2));
  EXPECT_TRUE(CellShows(3, 1, 'Q', 10, 4));
  EXPECT_TRUE(CellShows(3, 3, 'E', 12, 4));
  EXPECT_TRUE(CellShows(3, 5, 'K', 10, 4));
  EXPECT_TRUE(CellShows(kRows, 1, ' ', 15, 4));
  EXPECT_TRUE(CellShows(kRows - 1, kColumns - 1, ' ', 15, 4));
}

// After a resize the window shows the whole picture at its new scale, with
// its letterbox, once the display has asked for a redraw (as it does on
// the size-change event).
TEST_P(PresenterTest, AResizedWindowShowsTheWholePictureAtItsNewScale) {
  Write(1, 1, 14, 1, std::string(kRows * kColumns, ' '));
  Write(30, 40, 15, 1, "Z");
  ASSERT_TRUE(Present());
  SDL_SetWindowSize(shown->window(), 1024, 768);  // 3x, 32 and 24 to spare
  SDL_PumpEvents();
  shown->presenter().redrawAll = true;
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(1, 1, ' ', 14, 1, 3, 32, 24));
  EXPECT_TRUE(CellShows(30, 40, 'Z', 15, 1, 3, 32, 24));
  EXPECT_TRUE(LetterboxBlackAround(32, 24, 3));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PresenterTest,
                         ::testing::Values(PresentPath::kRenderer, PresentPath::kFramebuffer),
                         PathName);

// The framebuffer path's own promises: it writes nothing but the changed
// runs, and it redraws everything, letterbox too, when a redraw is due or
// the window's framebuffer is a new one.
class FramebufferPathTest : public PresenterTest {};

// Paints one pixel of the framebuffer behind the presenter's back.
void Smudge(SDL_Window* window, int x, int y) {
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  auto* row = static_cast<uint8_t*>(framebuffer->pixels) + y * framebuffer->pitch;
  reinterpret_cast<uint32_t*>(row)[x] = SDL_MapRGB(framebuffer->format, 1, 2, 3);
}

TEST_P(FramebufferPathTest, WritesOnlyTheChangedRunsUntilARedrawIsDue) {
  Write(1, 1, 15, 4, std::string(kRows * kColumns, ' '));
  ASSERT_TRUE(Present());
  Smudge(shown->window(), kLeft + 8 * kScale * 10, kTop + 8 * kScale * 5);  // in cell (6, 11)
  Smudge(shown->window(), 0, 0);                                            // in the letterbox
  Write(6, 12, 14, 4, "x");
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(6, 12, 'x', 14, 4));
  EXPECT_TRUE(SameRgb(shown->Pixel(kLeft + 8 * kScale * 10, kTop + 8 * kScale * 5), {1, 2, 3}));
  EXPECT_TRUE(SameRgb(shown->Pixel(0, 0), {1, 2, 3}));
  shown->presenter().redrawAll = true;
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(6, 11, ' ', 15, 4));
  EXPECT_TRUE(SameRgb(shown->Pixel(0, 0), PaletteColour(0)));
}

TEST_P(FramebufferPathTest, ANewFramebufferIsRedrawnWholeUnasked) {
  Write(1, 1, 14, 1, std::string(kRows * kColumns, ' '));
  ASSERT_TRUE(Present());
  SDL_SetWindowSize(shown->window(), 1024, 768);
  ASSERT_TRUE(Present());
  EXPECT_TRUE(CellShows(1, 1, ' ', 14, 1, 3, 32, 24));
  EXPECT_TRUE(CellShows(30, 40, ' ', 14, 1, 3, 32, 24));
  EXPECT_TRUE(LetterboxBlackAround(32, 24, 3));
}

INSTANTIATE_TEST_SUITE_P(Framebuffer, FramebufferPathTest,
                         ::testing::Values(PresentPath::kFramebuffer), PathName);

}  // namespace
