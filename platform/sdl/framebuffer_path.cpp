// Frames into the window's own framebuffer: the changed runs of cells are
// scaled by the largest whole multiple that fits, centred as the renderer
// centres its logical size, and only their rectangles are sent to the
// window (on X11, a put of each that waits for nothing: x11_put.h).
#include <algorithm>
#include <cstring>

#include "platform/palette.h"
#include "platform/sdl/present_paths.h"

namespace {

constexpr int kMostRects = kRows;  // one run a row

// Where the surface lands in a framebuffer of the given size; a window
// smaller than the surface shows it at 1x, cropped about its middle.
struct Placement {
  int scale;
  int left;
  int top;
};

Placement Place(int width, int height) {
  const int scale = std::max(1, std::min(width / kSurfaceWidth, height / kSurfaceHeight));
  return {scale, (width - kSurfaceWidth * scale) / 2, (height - kSurfaceHeight * scale) / 2};
}

uint32_t* PixelRow(SDL_Surface* framebuffer, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(framebuffer->pixels) +
                                     static_cast<ptrdiff_t>(y) * framebuffer->pitch);
}

// Writes `width` framebuffer pixels of one picture row, from framebuffer
// column `from` of the picture on: each picture pixel is looked up once and
// written `scale` times (no division a pixel).
void ScaleRow(const Presenter& presenter, const uint8_t* in, int from, int width, int scale,
              uint32_t* out) {
  int source = from / scale;
  int copies = scale - from % scale;  // of the first pixel, which may be cut
  for (int x = 0; x < width; copies = scale) {
    const uint32_t colour = presenter.colours[in[source++]];
    const int end = std::min(width, x + copies);
    for (; x < end; ++x) out[x] = colour;
  }
}

// Scales the run's cells into the framebuffer; returns the rectangle
// written, clipped to the framebuffer (empty when none of it shows).
SDL_Rect DrawRun(const Presenter& presenter, Placement at, int row, CellRun run) {
  SDL_Surface* framebuffer = presenter.framebuffer;
  const int cell = kCellPixels * at.scale;
  const SDL_Rect wanted{at.left + run.first * cell, at.top + row * cell,
                        (run.last - run.first + 1) * cell, cell};
  const SDL_Rect bounds{0, 0, framebuffer->w, framebuffer->h};
  SDL_Rect clipped{};
  if (!SDL_IntersectRect(&wanted, &bounds, &clipped)) return SDL_Rect{};
  int lastSourceY = -1;
  for (int y = clipped.y; y < clipped.y + clipped.h; ++y) {
    uint32_t* out = PixelRow(framebuffer, y) + clipped.x;
    const int sourceY = (y - at.top) / at.scale;
    if (sourceY == lastSourceY) {  // the row above shows the same pixel row
      std::memcpy(out, PixelRow(framebuffer, y - 1) + clipped.x, sizeof(uint32_t) * clipped.w);
      continue;
    }
    lastSourceY = sourceY;
    ScaleRow(presenter, presenter.rows[sourceY], clipped.x - at.left, clipped.w, at.scale, out);
  }
  return clipped;
}

}  // namespace

bool TakeFramebuffer(Presenter& presenter) {
  SDL_Surface* framebuffer = SDL_GetWindowSurface(presenter.window);
  if (!framebuffer || framebuffer->format->BytesPerPixel != sizeof(uint32_t)) return false;
  // HiDPI: a framebuffer not in the window's pixels would be scaled again.
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(presenter.window, &width, &height);
  if (framebuffer->w != width || framebuffer->h != height) return false;
  // A new framebuffer may take the old one's address; only ours carries
  // the mark.
  if (framebuffer == presenter.framebuffer && framebuffer->userdata == &presenter) return true;
  presenter.framebuffer = framebuffer;
  framebuffer->userdata = &presenter;
  OpenX11Put(presenter.put, presenter.window, framebuffer);
  for (int index = 0; index < 256; ++index) {
    const Rgb rgb = PaletteColour(index);
    presenter.colours[index] = SDL_MapRGB(framebuffer->format, rgb.red, rgb.green, rgb.blue);
  }
  presenter.redrawAll = true;
  return true;
}

bool ShowInFramebuffer(Presenter& presenter, const ChangedCells& changed, bool whole) {
  SDL_Surface* framebuffer = presenter.framebuffer;
  const Placement at = Place(framebuffer->w, framebuffer->h);
  if (SDL_MUSTLOCK(framebuffer) && SDL_LockSurface(framebuffer) != 0) return false;
  if (whole) SDL_FillRect(framebuffer, nullptr, presenter.colours[0]);  // the letterbox
  SDL_Rect rects[kMostRects];
  int count = 0;
  for (int row = 0; row < kRows; ++row) {
    if (changed.rows[row].Empty()) continue;
    const SDL_Rect rect = DrawRun(presenter, at, row, changed.rows[row]);
    if (!SDL_RectEmpty(&rect)) rects[count++] = rect;
  }
  if (SDL_MUSTLOCK(framebuffer)) SDL_UnlockSurface(framebuffer);
  if (X11PutOpen(presenter.put)) {
    if (whole) rects[0] = SDL_Rect{0, 0, framebuffer->w, framebuffer->h};
    PutRects(presenter.put, rects, whole ? 1 : count);
    return true;
  }
  if (whole) return SDL_UpdateWindowSurface(presenter.window) == 0;
  return count == 0 || SDL_UpdateWindowSurfaceRects(presenter.window, rects, count) == 0;
}
