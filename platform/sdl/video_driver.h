// Which of SDL's video drivers the game asks for, from the environment. SDL
// left to itself tries every driver in turn: probing Wayland without a
// session prints a line of its own, and its last resorts show nothing.
#pragma once

#include <string>

struct VideoDriverChoice {
  std::string driver;   // for SDL_VIDEODRIVER; empty: the one the player set stands
  std::string display;  // for messages: "the X display ':0'"; empty when there is none
};

// X11 where DISPLAY is set (Xwayland included), Wayland where only
// WAYLAND_DISPLAY is; the player's own SDL_VIDEODRIVER wins.
VideoDriverChoice ChooseVideoDriver(const char* playerDriver, const char* xDisplay,
                                    const char* waylandDisplay);

// Asks SDL for the driver chosen from this process's environment; returns the choice.
VideoDriverChoice SetUpVideoDriver();
