/*
 * Keeps the list of open controllers in step with SDL's device events and turns each one's buttons
 * and left stick into a PadState. HandlePadEvent opens, closes or marks a press; ReadSdlPads
 * merges those marks with what is down now and then clears them. Queued events therefore have to
 * be handled before a reading for a quick tap to show in it.
 */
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
  // SDL's axis reaches -32768, which divided by 32767 falls just below -1; the clamp keeps the
  // result within -1 to 1.
  return std::max(-1.0F, SDL_GameControllerGetAxis(pad, axis) / kAxisTravel);
}

// Takes the instance ID that removal and button events carry; the added event's `which` is a
// device index and cannot be looked up here.
SdlPad* FindPad(SdlPads& pads, SDL_JoystickID instance) {
  for (SdlPad& pad : pads.open) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller)) == instance) {
      return &pad;
    }
  }
  return nullptr;
}

void OpenPad(SdlPads& pads, int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  // SDL may announce a pad twice (at start-up and as it is found); it
  // hands back the same handle, which is kept once.
  for (const SdlPad& pad : pads.open) {
    if (pad.controller == controller) {
      // Opening an open pad again raises SDL's reference count; this gives back the extra one and
      // leaves the listed handle open.
      SDL_GameControllerClose(controller);
      return;
    }
  }
  pads.open.push_back({.controller = controller});
}

void ClosePad(SdlPads& pads, SDL_JoystickID instance) {
  SdlPad* gone = FindPad(pads, instance);
  if (!gone) return;
  // Closed before the erase, which moves later pads down and leaves `gone` pointing at something
  // else.
  SDL_GameControllerClose(gone->controller);
  pads.open.erase(pads.open.begin() + (gone - pads.open.data()));
}

void NotePress(SdlPads& pads, const SDL_ControllerButtonEvent& event) {
  SdlPad* pad = FindPad(pads, event.which);
  if (!pad) return;
  // A button without a row leaves no mark, though its event still counts as handled.
  for (const auto& [sdl, button] : kButtons) {
    if (sdl == event.button) pad->pressedSince[button] = true;
  }
}

}  // namespace

bool HandlePadEvent(SdlPads& pads, const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    OpenPad(pads, event.cdevice.which);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    ClosePad(pads, event.cdevice.which);
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    NotePress(pads, event.cbutton);
  } else {
    return false;
  }
  return true;
}

std::vector<PadState> ReadSdlPads(SdlPads& pads) {
  std::vector<PadState> states;
  for (SdlPad& pad : pads.open) {
    PadState state;
    for (const auto& [sdl, button] : kButtons) {
      state.pressed[button] =
          SDL_GameControllerGetButton(pad.controller, sdl) != 0 || pad.pressedSince[button];
    }
    pad.pressedSince.fill(false);
    state.stickX = AxisOf(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.stickY = AxisOf(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    states.push_back(state);
  }
  return states;
}

// Has to run before SDL_Quit, while the handles are still valid.
void CloseSdlPads(SdlPads& pads) {
  for (const SdlPad& pad : pads.open) SDL_GameControllerClose(pad.controller);
  pads.open.clear();
}
