/*
 * Picks a video driver from the environment and passes it to SDL as a hint, which has to be done
 * before the video starts. No hint is set when the player named a driver or when no display is
 * named.
 */
#include "platform/sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// A variable set to an empty string counts as not set.
bool Set(const char* value) {
  return value && value[0] != '\0';
}

}  // namespace

VideoDriverChoice ChooseVideoDriver(const char* playerDriver, const char* xDisplay,
                                    const char* waylandDisplay) {
  if (Set(playerDriver)) return {"", ""};
  if (Set(xDisplay)) return {"x11", "the X display '" + std::string(xDisplay) + "'"};
  if (Set(waylandDisplay)) {
    return {"wayland", "the Wayland display '" + std::string(waylandDisplay) + "'"};
  }
  return {"", ""};
}

VideoDriverChoice SetUpVideoDriver() {
  const VideoDriverChoice choice = ChooseVideoDriver(
      std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!choice.driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver.c_str());
  return choice;
}
