// The two presenter paths show the same pixels, letterbox included, for the
// same screens at 1x, 2x and 3x: a full screen of every glyph in every
// colour pair, then frames of a few changed runs, then a scroll.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "platform/sdl/presenter.h"
#include "tests/platform/sdl/presented_window.h"

namespace {

// Two windows of one size, one on each path, each shown from a core of its
// own (a presenter takes the changes it shows), both cores painted alike.
class PathPair {
 public:
  PathPair(int width, int height)
      : renderer_(PresentPath::kRenderer, width, height),
        framebuffer_(PresentPath::kFramebuffer, width, height),
        width_(width),
        height_(height) {
    for (auto& core : cores_) {
      core = std::make_unique<PlatformCore>();
      ResetCellScreen(core->screen);
    }
  }

  bool Open() const { return renderer_.Open() && framebuffer_.Open(); }

  void Write(int row, int column, int foreground, int background, std::string_view text) {
    for (auto& core : cores_) {
      SetScreenColours(core->screen, foreground, background);
      MoveScreenCursor(core->screen, row, column);
      OutputText(core->screen, text);
    }
  }

  // Presents a frame on both paths; empty when they show the same pixels,
  // else where they first differ.
  std::string PresentAndCompare() {
    const bool renderer = PresentFrame(renderer_.presenter(), *cores_[0]);
    const bool framebuffer = PresentFrame(framebuffer_.presenter(), *cores_[1]);
    if (renderer != framebuffer) return "only one path presented";
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!SameRgb(renderer_.Pixel(x, y), framebuffer_.Pixel(x, y))) {
          return "they differ at " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return "";
  }

 private:
  PresentedWindow renderer_;
  PresentedWindow framebuffer_;
  std::unique_ptr<PlatformCore> cores_[2];
  int width_;
  int height_;
};

// The glyph written for cell number `at`: all 256 in turn, where the bytes
// that move the print position (beep, backspace, tab, line feed, carriage
// return) are written as full blocks.
char GlyphFor(int at) {
  const char glyph = static_cast<char>(at % 256);
  return std::string_view("\a\b\t\n\r").find(glyph) == std::string_view::npos ? glyph : '\xdb';
}

TEST(PresenterPathsTest, ShowTheSamePixelsAtOneTwoAndThreeTimes) {
  const DummyVideo video;
  ASSERT_TRUE(video.Up()) << SDL_GetError();
  const struct {
    int width;
    int height;
  } sizes[] = {{320, 240}, {700, 500}, {1024, 768}, {301, 221}};  // the last cropped
  for (const auto size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    PathPair paths(size.width, size.height);
    ASSERT_TRUE(paths.Open()) << SDL_GetError();
    std::mt19937 random(size.width);  // colours from a fixed seed
    for (int at = 0; at < kRows * kColumns; ++at) {
      paths.Write(at / kColumns + 1, at % kColumns + 1, static_cast<int>(random() % 16),
                  static_cast<int>(random() % 16), std::string(1, GlyphFor(at)));
    }
    EXPECT_EQ(paths.PresentAndCompare(), "") << "the full screen";
    paths.Write(4, 10, 14, 1, "\xda\xc2\xbf");  // a hoist's head
    paths.Write(25, 1, 11, 11, " ");            // a truck's cab
    paths.Write(30, 30, 15, 0, "time 42");
    EXPECT_EQ(paths.PresentAndCompare(), "") << "a few runs";
    paths.Write(30, 1, 2, 5, "\n");  // scrolls every row up
    EXPECT_EQ(paths.PresentAndCompare(), "") << "a scroll";
  }
}

}  // namespace
