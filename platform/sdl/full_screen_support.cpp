#include "platform/sdl/full_screen_support.h"

#include <SDL_syswm.h>

#if defined(QUENK_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr long kMostItems = 1024;  // far more than any window manager lists

// A window manager that has ended leaves its properties on the root window,
// naming a check window that no longer exists; asking about that window is
// an error, which must not end the program.
int IgnoreError(::Display*, XErrorEvent*) {
  return 0;
}

// The 32-bit items (atoms or windows) of a property; none when it is absent,
// of another type, or the window does not exist.
std::vector<unsigned long> PropertyItems(::Display* x, Window window, const char* name, Atom type) {
  const Atom property = XInternAtom(x, name, True);
  if (property == None) return {};
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, kMostItems, False, type, &actualType, &format,
                         &count, &after, &data) != Success) {
    return {};
  }
  std::vector<unsigned long> items;
  if (data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// The EWMH check: the root names a window that names itself.
bool WindowManagerRunning(::Display* x, Window root) {
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  const std::vector<unsigned long> check =
      PropertyItems(x, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  const bool running = check.size() == 1 &&
                       PropertyItems(x, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
  XSync(x, False);
  XSetErrorHandler(previous);
  return running;
}

bool X11FullScreenHonoured(::Display* x) {
  const Window root = DefaultRootWindow(x);
  if (!WindowManagerRunning(x, root)) return false;
  const Atom fullScreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", True);
  const std::vector<unsigned long> supported = PropertyItems(x, root, "_NET_SUPPORTED", XA_ATOM);
  return fullScreen != None &&
         std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

}  // namespace

bool FullScreenHonoured(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  return X11FullScreenHonoured(info.info.x11.display);
}

#else

bool FullScreenHonoured(SDL_Window*) {
  return true;
}

#endif
