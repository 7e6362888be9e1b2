// Whether the desktop honours a window's request for full screen. Where it
// does not, SDL still sizes its picture for the whole desktop while the
// window keeps its own size, so only a magnified corner would show.
#pragma once

#include <SDL.h>

// Under X11 only a running window manager that lists the full-screen state
// among those it supports honours the request (a bare server, as in a kiosk
// or under xinit, has none); other video drivers honour it themselves.
bool FullScreenHonoured(SDL_Window* window);
