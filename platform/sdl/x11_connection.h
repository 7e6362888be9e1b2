// The X11 connection SDL reads the window's events from, for a wait that
// sleeps on its socket. SDL's own wait reads the socket three times and
// flushes it each time it is called, whether or not anything came; a tick
// that passes with nothing from the display needs none of that.
#pragma once

#include <SDL.h>

struct X11Connection {
  void* display = nullptr;  // SDL's, which it keeps open while the video runs
  int fd = -1;              // -1 while not open
};

// False where the window is not an X11 one (SDL's wait is then used).
bool OpenX11Connection(X11Connection& connection, SDL_Window* window);

// Sends what is buffered for the server and says whether events wait: read
// in already (the socket no longer shows those), or in the socket now
// (they are read in).
bool X11EventsWaiting(const X11Connection& connection);
