// Frames through an SDL renderer: the band of changed rows is converted and
// uploaded to a streaming texture, which the renderer scales by whole
// multiples into its logical size (SDL_RenderSetIntegerScale).
#include "platform/palette.h"
#include "platform/sdl/present_paths.h"

namespace {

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
    for (int x = 0; x < kSurfaceWidth; ++x) out[x] = presenter.colours[in[x]];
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

bool ShowThroughRenderer(Presenter& presenter, const ChangedCells& changed) {
  if (!Upload(presenter, changed.PixelRows())) return false;
  Show(presenter);
  return true;
}
