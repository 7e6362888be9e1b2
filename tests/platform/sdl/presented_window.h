// A window on SDL's dummy video driver, which keeps the window's framebuffer
// in memory, shown by a presenter on either path: what a test reads back
// from the framebuffer is what the window would show.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/palette.h"
#include "platform/sdl/presenter.h"

// Brings up the dummy video driver for as long as it lives.
class DummyVideo {
 public:
  DummyVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SetPresenterHints();
    up_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~DummyVideo() {
    if (up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;
  bool Up() const { return up_; }

 private:
  bool up_ = false;
};

class PresentedWindow {
 public:
  PresentedWindow(PresentPath path, int width, int height) {
    window_ = SDL_CreateWindow("presenter", 0, 0, width, height, 0);
    if (!window_) return;
    if (path == PresentPath::kFramebuffer) {
      open_ = OpenFramebufferPresenter(*presenter_, window_);
      return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    open_ = renderer_ && OpenPresenter(*presenter_, renderer_);
  }
  ~PresentedWindow() {
    ClosePresenter(*presenter_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  PresentedWindow(const PresentedWindow&) = delete;
  PresentedWindow& operator=(const PresentedWindow&) = delete;

  bool Open() const { return open_; }
  Presenter& presenter() { return *presenter_; }
  SDL_Window* window() const { return window_; }

  // The colour the window shows at (x, y) of its inside.
  Rgb Pixel(int x, int y) const {
    SDL_Surface* framebuffer = SDL_GetWindowSurface(window_);
    const auto* row = static_cast<const uint8_t*>(framebuffer->pixels) + y * framebuffer->pitch;
    Rgb rgb{};
    SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], framebuffer->format, &rgb.red, &rgb.green,
               &rgb.blue);
    return rgb;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Presenter> presenter_ = std::make_unique<Presenter>();
  bool open_ = false;
};

inline bool SameRgb(Rgb a, Rgb b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline std::string PathName(const testing::TestParamInfo<PresentPath>& info) {
  return info.param == PresentPath::kFramebuffer ? "Framebuffer" : "Renderer";
}

inline void PrintTo(PresentPath path, std::ostream* out) {
  *out << (path == PresentPath::kFramebuffer ? "framebuffer" : "renderer");
}
