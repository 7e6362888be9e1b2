#include "platform/sdl/presenter.h"

#include <cstring>

#include "platform/palette.h"
#include "platform/picture_changes.h"
#include "platform/sdl/present_paths.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Argb(Rgb rgb) {
  return kOpaque | (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
}

// The changed cells' pixels, copied out under the core's lock (a test may
// read the screen from a thread of its own) so every frame shows whole
// screen operations.
// Cells painted again as they were are left out: the game repaints its
// status lines every tick.
ChangedCells CopyChanges(Presenter& presenter, PlatformCore& core) {
  std::lock_guard guard(core.lock);
  ChangedCells changed = TakeChangedCells(core.screen);
  if (presenter.redrawAll) changed = AllCells();
  for (int row = 0; row < kRows; ++row) {
    CellRun& run = changed.rows[row];
    if (run.Empty()) continue;
    if (!presenter.redrawAll) run = DifferingCells(core.screen.surface, presenter.rows, row, run);
    if (run.Empty()) continue;
    const int left = run.first * kCellPixels;
    const int width = (run.last - run.first + 1) * kCellPixels;
    for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y) {
      std::memcpy(&presenter.rows[y][left], &core.screen.surface[y][left], width);
    }
  }
  return changed;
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
  presenter.path = PresentPath::kRenderer;
  presenter.renderer = renderer;
  for (int index = 0; index < 256; ++index) presenter.colours[index] = Argb(PaletteColour(index));
  SDL_RenderSetLogicalSize(renderer, kSurfaceWidth, kSurfaceHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return RemakePresenterTexture(presenter);
}

void SetPresenterHints() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Without this SDL may hand out a renderer's texture as the framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool OpenFramebufferPresenter(Presenter& presenter, SDL_Window* window) {
  presenter.path = PresentPath::kFramebuffer;
  presenter.window = window;
  presenter.framebuffer = nullptr;
  presenter.framebufferLost = false;
  presenter.redrawAll = true;
  if (TakeFramebuffer(presenter)) return true;
  presenter.window = nullptr;
  return false;
}

void ClosePresenter(Presenter& presenter) {
  if (presenter.texture) SDL_DestroyTexture(presenter.texture);
  presenter.texture = nullptr;
  presenter.renderer = nullptr;
  presenter.window = nullptr;
  presenter.framebuffer = nullptr;
  presenter.framebufferLost = false;
  CloseX11Put(presenter.put);
}

bool PresentFrame(Presenter& presenter, PlatformCore& core) {
  if (presenter.path == PresentPath::kFramebuffer && !TakeFramebuffer(presenter)) {
    presenter.framebufferLost = true;
    return false;
  }
  const bool whole = presenter.redrawAll;
  const ChangedCells changed = CopyChanges(presenter, core);
  presenter.redrawAll = false;
  if (changed.Empty()) return false;
  const bool shown = presenter.path == PresentPath::kFramebuffer
                         ? ShowInFramebuffer(presenter, changed, whole)
                         : ShowThroughRenderer(presenter, changed);
  if (!shown) presenter.redrawAll = true;  // try the whole surface again next frame
  return shown;
}
