/*
 * Compares the painted cells of each row with a stored copy of what was last drawn, and gathers
 * adjoining changed rows into rectangles. TakePictureChanges narrows each painted run through
 * DifferingCells, then copies the resulting rectangles into the ShownPicture. That copy is the
 * basis of the next comparison, so a returned rectangle that is not drawn stays stale on the
 * picture. A pixel changed outside `painted` goes unnoticed.
 */
#include "platform/picture_changes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kNothingShown = 255;  // no colour is drawn in palette entry 255

using Surface = uint8_t[kSurfaceHeight][kSurfaceWidth];

bool CellDiffers(const Surface& surface, const Surface& shown, int row, int column) {
  const int x = column * kCellPixels;
  for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y) {
    if (std::memcmp(&surface[y][x], &shown[y][x], kCellPixels) != 0) return true;
  }
  return false;
}

}  // namespace

CellRun DifferingCells(const Surface& surface, const Surface& shown, int row, CellRun run) {
  CellRun differing;
  for (int column = run.first; column <= run.last; ++column) {
    if (!CellDiffers(surface, shown, row, column)) continue;
    // Relies on an empty run's first lying at or past every column, so that the first differing
    // column wins. Equal cells between two differing ones stay in the run.
    differing.first = std::min(differing.first, column);
    differing.last = column;
  }
  return differing;
}

namespace {

void MarkShown(const Surface& surface, ShownPicture& shown, const PixelRect& rect) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    std::memcpy(&shown.pixels[y][rect.x], &surface[y][rect.x], rect.width);
  }
}

PixelRect RectOfCells(int topRow, int bottomRow, CellRun columns) {
  return PixelRect{columns.first * kCellPixels, topRow * kCellPixels,
                   (columns.last - columns.first + 1) * kCellPixels,
                   (bottomRow - topRow + 1) * kCellPixels};
}

}  // namespace

ShownPicture::ShownPicture() {
  std::memset(pixels, kNothingShown, sizeof pixels);
}

std::vector<PixelRect> TakePictureChanges(const ChangedCells& painted, const Surface& surface,
                                          ShownPicture& shown) {
  std::vector<PixelRect> rects;
  int top = -1;  // the first row of the rectangle being gathered
  CellRun columns;
  const auto close = [&](int bottom) {
    if (top >= 0) rects.push_back(RectOfCells(top, bottom, columns));
    top = -1;
    columns = CellRun{};
  };
  for (int row = 0; row < kRows; ++row) {
    const CellRun run = painted.rows[row].Empty()
                            ? CellRun{}
                            : DifferingCells(surface, shown.pixels, row, painted.rows[row]);
    if (run.Empty()) {
      close(row - 1);
      continue;
    }
    if (top < 0) top = row;
    // Runs 2 to 5 on row 3 and 4 to 9 on row 4 become one rectangle over columns 2 to 9, 8 cells
    // wide and 2 high.
    columns.first = std::min(columns.first, run.first);
    columns.last = std::max(columns.last, run.last);
  }
  close(kRows - 1);
  // The whole rectangle is copied, with the cells a narrower row's own run left out, because those
  // are drawn too.
  for (const PixelRect& rect : rects) MarkShown(surface, shown, rect);
  return rects;
}
