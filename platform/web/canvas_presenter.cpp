#include "platform/web/canvas_presenter.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "platform/palette.h"

namespace {

constexpr int kRgbaBytes = 4;
constexpr uint8_t kOpaque = 255;

// The page's 2D context takes RGBA bytes; its "quenkDraws" counts the
// updates, for the measurements.
EM_JS(void, quenk_draw_rows, (const uint8_t* rgba, int width, int top, int rows), {
  if (!Module.quenkContext) Module.quenkContext = Module.canvas.getContext("2d");
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * rows * 4);
  Module.quenkContext.putImageData(new ImageData(bytes, width, rows), 0, top);
  Module.quenkDraws = (Module.quenkDraws || 0) + 1;
});

std::array<uint8_t, kSurfaceHeight * kSurfaceWidth * kRgbaBytes> rgba;

void Convert(const CellScreen& screen, RowBand band) {
  uint8_t* out = rgba.data();
  for (int y = band.top; y <= band.bottom; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const Rgb colour = PaletteColour(screen.surface[y][x]);
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
      *out++ = kOpaque;
    }
  }
}

}  // namespace

bool PresentChangedRows(PlatformCore& core) {
  RowBand band;
  {
    std::lock_guard guard(core.lock);
    band = TakeChangedCells(core.screen).PixelRows();
    if (band.Empty()) return false;
    Convert(core.screen, band);
  }
  quenk_draw_rows(rgba.data(), kSurfaceWidth, band.top, band.bottom - band.top + 1);
  return true;
}
