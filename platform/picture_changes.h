// What a picture must be given to show the surface: of the cells painted
// since the last look, only those whose pixels differ from what it shows.
// The game repaints its status lines every tick with the same text; none of
// that is drawn again. The SDL presenter trims each row's run so; the page's
// canvas takes rectangles of whole cells, rows of cells next to each other
// in one rectangle as wide as the widest.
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

// The cells of `run` on `row` (from 0) whose pixels differ between the
// surface and `shown`, first to last.
CellRun DifferingCells(const uint8_t (&surface)[kSurfaceHeight][kSurfaceWidth],
                       const uint8_t (&shown)[kSurfaceHeight][kSurfaceWidth], int row, CellRun run);

// The rectangles to draw for the cells in `painted`, top to bottom; marks
// them shown.
std::vector<PixelRect> TakePictureChanges(const ChangedCells& painted,
                                          const uint8_t (&surface)[kSurfaceHeight][kSurfaceWidth],
                                          ShownPicture& shown);
