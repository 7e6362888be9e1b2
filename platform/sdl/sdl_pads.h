// Gamepads through SDL's game controller API: every pad SDL's mapping
// database (or SDL_GAMECONTROLLERCONFIG) knows is opened when it is plugged
// in, closed when it goes, and read in the standard layout.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "platform/input/pad_mapping.h"

struct SdlPad {
  SDL_GameController* controller = nullptr;
  // Buttons pressed since the last reading: a press and its release handled
  // together (a quick tap while the main thread was busy) still count once.
  std::array<bool, kPadButtons> pressedSince{};
};

struct SdlPads {
  std::vector<SdlPad> open;
};

// Opens a pad that arrived, closes one that left, notes a button pressed;
// false for other events.
bool HandlePadEvent(SdlPads& pads, const SDL_Event& event);

// The state of every open pad, with the buttons pressed since the last reading.
std::vector<PadState> ReadSdlPads(SdlPads& pads);

void CloseSdlPads(SdlPads& pads);
