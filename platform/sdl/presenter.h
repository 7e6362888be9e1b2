// Shows the cell screen's surface through an SDL renderer: each frame takes
// the band of pixel rows changed since the last, converts just that band to
// colours and uploads it to a streaming texture scaled by whole multiples.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backend.h"

struct Presenter {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool redrawAll = true;                             // the next frame uploads every row
  uint32_t argb[256] = {};                           // palette index to texture pixel
  uint8_t rows[kSurfaceHeight][kSurfaceWidth] = {};  // the last band copied out
};

// Sets the renderer up for the 320 x 240 surface and makes the texture;
// false when the texture cannot be made (SDL_GetError says why).
bool OpenPresenter(Presenter& presenter, SDL_Renderer* renderer);
void ClosePresenter(Presenter& presenter);

// After the renderer lost its textures.
bool RemakePresenterTexture(Presenter& presenter);

// Takes the rows changed since the last frame and presents them; presents
// nothing when nothing changed and no full redraw is due. Returns whether it
// presented.
bool PresentFrame(Presenter& presenter, PlatformCore& core);
