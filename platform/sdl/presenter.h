// Shows the cell screen's surface in the window, scaled by whole multiples
// and centred in a black letterbox, by one of two paths:
// - the window's own framebuffer (SDL_GetWindowSurface), where the video
//   driver offers one (X11 does): each frame scales only the runs of cells
//   changed since the last into it and updates only their rectangles;
// - an SDL renderer elsewhere: each frame converts the band of pixel rows
//   changed since the last, uploads it to a streaming texture and presents
//   the whole picture.
// Both show the same pixels.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/sdl/x11_put.h"

enum class PresentPath { kRenderer, kFramebuffer };

struct Presenter {
  PresentPath path = PresentPath::kRenderer;
  SDL_Renderer* renderer = nullptr;  // the renderer path's
  SDL_Texture* texture = nullptr;
  SDL_Window* window = nullptr;                      // the framebuffer path's
  SDL_Surface* framebuffer = nullptr;                // as last drawn into; SDL owns it
  X11Put put;                                        // sends it, where the window is X11's
  bool redrawAll = true;                             // the next frame shows every cell
  bool framebufferLost = false;                      // no framebuffer to be had: use the renderer
  uint32_t colours[256] = {};                        // palette index to pixel
  uint8_t rows[kSurfaceHeight][kSurfaceWidth] = {};  // the cells copied out, as painted
};

// The SDL hints both paths need: nearest-pixel scaling, and a framebuffer
// that is the window's own. Set once, before SDL starts any thread (its
// hints have no lock).
void SetPresenterHints();

// Sets the renderer up for the 320 x 240 surface and makes the texture;
// false when the texture cannot be made (SDL_GetError says why).
bool OpenPresenter(Presenter& presenter, SDL_Renderer* renderer);

// Takes the window's framebuffer; false where the video driver offers none,
// its pixels are not 32-bit, or it is not the window's size in pixels.
bool OpenFramebufferPresenter(Presenter& presenter, SDL_Window* window);

void ClosePresenter(Presenter& presenter);

// After the renderer lost its textures.
bool RemakePresenterTexture(Presenter& presenter);

// Takes the cells changed since the last frame and shows them; shows nothing
// when nothing changed and no full redraw is due. Returns whether it
// showed a frame.
bool PresentFrame(Presenter& presenter, PlatformCore& core);
