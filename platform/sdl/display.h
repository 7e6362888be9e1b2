// The window: full screen on the desktop's own mode where that can be had,
// scaled by whole multiples and letterboxed, else a centred 320 x 240
// window; the mouse pointer hidden. Alt+Enter and the maximise button
// switch modes. The picture goes through the window's own framebuffer where
// the video driver offers one, else through a renderer.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

#include "platform/sdl/presenter.h"

struct Display {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // none on the framebuffer path
  Presenter presenter;
};

// The window's title: the program's file name without its directory and
// extension, so that a renamed binary shows its own name.
std::string WindowTitle(std::string_view programName);

// Full screen unless `windowed` (or full screen fails), else the centred
// window. False when no window opens at all (SDL_GetError says why).
bool OpenDisplay(Display& display, bool windowed);
void CloseDisplay(Display& display);

// Presents a frame; where the window's framebuffer is lost, goes on with the
// renderer from the next frame.
void PresentDisplayFrame(Display& display, PlatformCore& core);

void ToggleFullScreen(Display& display);

// Window and renderer events: redraws after exposure, size and mode changes,
// full screen on maximising, a new texture after a renderer lost its device.
void HandleDisplayEvent(Display& display, const SDL_Event& event);
