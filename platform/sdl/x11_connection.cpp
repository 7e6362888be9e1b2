/*
 * Borrows the X11 connection behind an SDL window and asks it for waiting events; built without
 * X11, it never opens one.
 */
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>

#if defined(QUENK_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

bool OpenX11Connection(X11Connection& connection, SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the version filled in before the call, or it fails.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  connection.display = info.info.x11.display;
  connection.fd = ConnectionNumber(info.info.x11.display);
  return true;
}

bool X11EventsWaiting(const X11Connection& connection) {
  return XEventsQueued(static_cast<::Display*>(connection.display), QueuedAfterFlush) > 0;
}

#else

bool OpenX11Connection(X11Connection&, SDL_Window*) {
  return false;
}

bool X11EventsWaiting(const X11Connection&) {
  return true;
}

#endif
