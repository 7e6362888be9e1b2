// What the page's canvas must be given to show the surface: of the cells
// painted since the last look, only those whose pixels differ from what the
// canvas shows, as rectangles of whole cells. Rows of cells next to each
// other make one rectangle, as wide as the widest. The game repaints its
// status lines every tick with the same text; none of that is drawn again.
// Plain C++, no browser.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cell_screen.h"

// A rectangle of pixels, from (x, y), `width` by `height`.
struct PixelRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PixelRect&) const = default;
};

// The surface as the canvas shows it, palette indexes; at first nothing
// (an index no colour has), so the first look draws every cell painted.
struct ShownPicture {
  ShownPicture();
  uint8_t pixels[kSurfaceHeight][kSurfaceWidth];
};

// The rectangles to draw for the cells in `painted`, top to bottom; marks
// them shown.
std::vector<PixelRect> TakePictureChanges(const ChangedCells& painted,
                                          const uint8_t (&surface)[kSurfaceHeight][kSurfaceWidth],
                                          ShownPicture& shown);
