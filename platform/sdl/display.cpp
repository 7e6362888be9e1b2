#include "platform/sdl/display.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sdl/full_screen_support.h"
#include "platform/title_note.h"

namespace {

// Hidden until its mode is chosen, which needs the window to ask about.
constexpr Uint32 kWindowFlags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;

// The program's name, then the note (a daily challenge's day) if any.
SDL_Window* CreateWindow() {
  std::string title = WindowTitle(program_invocation_short_name);
  if (const std::string note = TitleNote(); !note.empty()) title += " - " + note;
  return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          kSurfaceWidth, kSurfaceHeight, kWindowFlags);
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// QUENK_PRESENTER=renderer or =framebuffer makes the tests take one path;
// unset, the framebuffer is used wherever there is one.
constexpr char kPathVariable[] = "QUENK_PRESENTER";
constexpr int kNothingShownStatus = 1;  // as when no window opens

bool PathAllowed(std::string_view path) {
  const char* wanted = std::getenv(kPathVariable);
  return !wanted || *wanted == '\0' || path == wanted;
}

bool OpenRendererPath(Display& display) {
  if (!PathAllowed("renderer")) {
    SDL_SetError("%s asks for another path than the renderer", kPathVariable);
    return false;
  }
  display.renderer = CreateRenderer(display.window);
  return display.renderer && OpenPresenter(display.presenter, display.renderer);
}

// The window's own framebuffer where the driver offers one, else the
// renderer.
bool OpenPresenterPath(Display& display) {
  if (PathAllowed("framebuffer") && OpenFramebufferPresenter(display.presenter, display.window)) {
    return true;
  }
  return OpenRendererPath(display);
}

bool IsFullScreen(const Display& display) {
  return (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Where full screen would not be honoured the window stays as it is, so
// that SDL's idea of its size stays the size it has.
void GoFullScreen(Display& display) {
  if (!FullScreenHonoured(display.window)) return;
  // A maximised window would maximise again, and so go full screen again,
  // as soon as it left full screen.
  SDL_RestoreWindow(display.window);
  SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  display.presenter.redrawAll = true;
}

void GoWindowed(Display& display) {
  SDL_SetWindowFullscreen(display.window, 0);
  SDL_SetWindowSize(display.window, kSurfaceWidth, kSurfaceHeight);
  SDL_SetWindowPosition(display.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  display.presenter.redrawAll = true;
}

// The mode the window opens in: full screen wherever that is honoured,
// unless the player asked for the window.
void ChooseFirstMode(Display& display, bool windowed) {
  if (!windowed) GoFullScreen(display);
}

void HandleWindowEvent(Display& display, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (!IsFullScreen(display)) GoFullScreen(display);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      display.presenter.redrawAll = true;
      break;
    default:
      break;
  }
}

}  // namespace

std::string WindowTitle(std::string_view programName) {
  const size_t slash = programName.rfind('/');
  if (slash != std::string_view::npos) programName.remove_prefix(slash + 1);
  const size_t dot = programName.rfind('.');
  if (dot != std::string_view::npos && dot > 0) programName.remove_suffix(programName.size() - dot);
  return std::string(programName);
}

bool OpenDisplay(Display& display, bool windowed) {
  display.window = CreateWindow();
  if (!display.window) return false;
  if (!OpenPresenterPath(display)) {
    CloseDisplay(display);
    return false;
  }
  ChooseFirstMode(display, windowed);
  SDL_ShowWindow(display.window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return true;
}

void CloseDisplay(Display& display) {
  ClosePresenter(display.presenter);
  if (display.renderer) SDL_DestroyRenderer(display.renderer);
  if (display.window) SDL_DestroyWindow(display.window);
  display.renderer = nullptr;
  display.window = nullptr;
}

void PresentDisplayFrame(Display& display, PlatformCore& core) {
  PresentFrame(display.presenter, core);
  if (!display.presenter.framebufferLost) return;
  ClosePresenter(display.presenter);
  if (OpenRendererPath(display)) return;
  // Nothing can be shown: running on blind would never end. This is a
  // pause deep inside the game's loops, which have no way out from here, so
  // the program ends at once.
  std::fprintf(stderr, "quenk: cannot show the window: %s\n", SDL_GetError());
  CloseDisplay(display);
  std::_Exit(kNothingShownStatus);
}

void ToggleFullScreen(Display& display) {
  if (IsFullScreen(display)) {
    GoWindowed(display);
  } else {
    GoFullScreen(display);
  }
}

void HandleDisplayEvent(Display& display, const SDL_Event& event) {
  if (!display.window) return;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(display, event.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
      display.presenter.redrawAll = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (display.renderer) RemakePresenterTexture(display.presenter);
      break;
    default:
      break;
  }
}
