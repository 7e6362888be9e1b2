// Sends rectangles of an X11 window's framebuffer to the server without
// waiting for it. SDL's own update waits for the server after every frame
// (its shared-memory put must be done before the pixels change again), a
// second wake-up every tick of play; a plain put copies the pixels into the
// request instead, so the frame is sent with a single write.
#pragma once

#include <SDL.h>

#include <memory>

struct X11PutTarget;  // the display, window, context and image: x11_put.cpp

struct FreeX11PutTarget {
  void operator()(X11PutTarget* target) const;
};

struct X11Put {
  std::unique_ptr<X11PutTarget, FreeX11PutTarget> target;
};

// Puts from `framebuffer`, the window's own as SDL made it; false where the
// window is not an X11 one or the pixels do not match its visual (SDL's
// update is then used).
bool OpenX11Put(X11Put& put, SDL_Window* window, SDL_Surface* framebuffer);

bool X11PutOpen(const X11Put& put);

// Sends the rectangles and flushes them to the server.
void PutRects(X11Put& put, const SDL_Rect* rects, int count);

void CloseX11Put(X11Put& put);
