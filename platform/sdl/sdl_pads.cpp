#include "platform/sdl/sdl_pads.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::pair<SDL_GameControllerButton, PadButton> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kPadSouth},          {SDL_CONTROLLER_BUTTON_B, kPadEast},
    {SDL_CONTROLLER_BUTTON_X, kPadWest},           {SDL_CONTROLLER_BUTTON_Y, kPadNorth},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
};

constexpr float kAxisTravel = 32767.0F;

float AxisOf(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return std::max(-1.0F, SDL_GameControllerGetAxis(pad, axis) / kAxisTravel);
}

void OpenPad(SdlPads& pads, int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // SDL may announce a pad twice (at start-up and as it is found); it
  // hands back the same handle, which is kept once.
  if (std::find(pads.open.begin(), pads.open.end(), pad) != pads.open.end()) {
    SDL_GameControllerClose(pad);
    return;
  }
  pads.open.push_back(pad);
}

void ClosePad(SdlPads& pads, SDL_JoystickID instance) {
  const auto gone = std::find_if(pads.open.begin(), pads.open.end(), [instance](auto* pad) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance;
  });
  if (gone == pads.open.end()) return;
  SDL_GameControllerClose(*gone);
  pads.open.erase(gone);
}

}  // namespace

bool HandlePadEvent(SdlPads& pads, const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    OpenPad(pads, event.cdevice.which);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    ClosePad(pads, event.cdevice.which);
  } else {
    return false;
  }
  return true;
}

std::vector<PadState> ReadSdlPads(const SdlPads& pads) {
  std::vector<PadState> states;
  for (SDL_GameController* pad : pads.open) {
    PadState state;
    for (const auto& [sdl, button] : kButtons) {
      state.pressed[button] = SDL_GameControllerGetButton(pad, sdl) != 0;
    }
    state.stickX = AxisOf(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.stickY = AxisOf(pad, SDL_CONTROLLER_AXIS_LEFTY);
    states.push_back(state);
  }
  return states;
}

void CloseSdlPads(SdlPads& pads) {
  for (SDL_GameController* pad : pads.open) SDL_GameControllerClose(pad);
  pads.open.clear();
}
