/*
 * Draws the changed parts of the surface on the page's canvas. PresentChangedRows holds the core's
 * lock from taking the changes to the last draw, so the cells cannot change in between. The
 * rectangles share one buffer: each is converted and copied out by the script before the next
 * overwrites it.
 */
#include "platform/web/canvas_presenter.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/palette.h"
#include "platform/picture_changes.h"

namespace {

constexpr int kRgbaBytes = 4;
constexpr uint8_t kOpaque = 255;

// The page's 2D context takes RGBA bytes, copied into an ImageData of the
// page's own kept for each size (the measurements count the puts
// themselves, bench/web_measure.mjs).
// clang-format off
EM_JS(void, quenk_draw_rect, (const uint8_t* rgba, int x, int y, int width, int height), {
  if (!Module.quenkContext) {
    Module.quenkContext = Module.canvas.getContext("2d");
    Module.quenkImages = new Map();
  }
  const size = width + "x" + height;
  let image = Module.quenkImages.get(size);
  if (!image) {
    image = new ImageData(width, height);
    Module.quenkImages.set(size, image);
  }
  image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
  Module.quenkContext.putImageData(image, x, y);
});
// clang-format on

std::array<uint8_t, kSurfaceHeight * kSurfaceWidth * kRgbaBytes> rgba;
ShownPicture shown;

// Packs the rectangle from the start of the buffer with no gap between rows, as the page's
// ImageData is exactly as wide as the rectangle: 16 x 8 pixels fill the first 512 bytes.
void Convert(const CellScreen& screen, const PixelRect& rect) {
  uint8_t* out = rgba.data();
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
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
  std::lock_guard guard(core.lock);
  const std::vector<PixelRect> rects =
      TakePictureChanges(TakeChangedCells(core.screen), core.screen.surface, shown);
  for (const PixelRect& rect : rects) {
    Convert(core.screen, rect);
    quenk_draw_rect(rgba.data(), rect.x, rect.y, rect.width, rect.height);
  }
  return !rects.empty();
}
