#include "platform/sdl/presenter.h"

#include <cstring>

#include "platform/palette.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Argb(Rgb rgb) {
  return kOpaque | (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
}

// The band of rows to show this frame, copied out under the core's lock so
// the game waits only for a memcpy.
RowBand CopyChangedRows(Presenter& presenter, PlatformCore& core) {
  std::lock_guard guard(core.lock);
  RowBand band = TakeChangedRows(core.screen);
  if (presenter.redrawAll) band = RowBand{0, kSurfaceHeight - 1};
  if (!band.Empty()) {
    std::memcpy(presenter.rows[band.top], core.screen.surface[band.top],
                sizeof presenter.rows[0] * (band.bottom - band.top + 1));
  }
  return band;
}

// Writes every pixel of the band into the locked part of the texture.
bool Upload(Presenter& presenter, RowBand band) {
  const SDL_Rect rect{0, band.top, kSurfaceWidth, band.bottom - band.top + 1};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(presenter.texture, &rect, &pixels, &pitch) != 0) return false;
  for (int y = band.top; y <= band.bottom; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                            static_cast<ptrdiff_t>(y - band.top) * pitch);
    const uint8_t* in = presenter.rows[y];
    for (int x = 0; x < kSurfaceWidth; ++x) out[x] = presenter.argb[in[x]];
  }
  SDL_UnlockTexture(presenter.texture);
  return true;
}

void Show(Presenter& presenter) {
  const Rgb black = PaletteColour(0);  // the letterbox shows colour 0
  SDL_SetRenderDrawColor(presenter.renderer, black.red, black.green, black.blue, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(presenter.renderer);
  SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, nullptr);
  SDL_RenderPresent(presenter.renderer);
}

}  // namespace

bool RemakePresenterTexture(Presenter& presenter) {
  if (presenter.texture) SDL_DestroyTexture(presenter.texture);
  presenter.texture = SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kSurfaceWidth, kSurfaceHeight);
  if (!presenter.texture) return false;
  // Whole pixels only: blurred glyphs would no longer join across cells.
  SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeNearest);
  presenter.redrawAll = true;
  return true;
}

bool OpenPresenter(Presenter& presenter, SDL_Renderer* renderer) {
  presenter.renderer = renderer;
  for (int index = 0; index < 256; ++index) presenter.argb[index] = Argb(PaletteColour(index));
  SDL_RenderSetLogicalSize(renderer, kSurfaceWidth, kSurfaceHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return RemakePresenterTexture(presenter);
}

void ClosePresenter(Presenter& presenter) {
  if (presenter.texture) SDL_DestroyTexture(presenter.texture);
  presenter.texture = nullptr;
  presenter.renderer = nullptr;
}

bool PresentFrame(Presenter& presenter, PlatformCore& core) {
  const RowBand band = CopyChangedRows(presenter, core);
  presenter.redrawAll = false;
  if (band.Empty()) return false;
  if (!Upload(presenter, band)) {
    presenter.redrawAll = true;  // try the whole surface again next frame
    return false;
  }
  Show(presenter);
  return true;
}
