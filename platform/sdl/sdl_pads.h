// Gamepads through SDL's game controller API: every pad SDL's mapping
// database (or SDL_GAMECONTROLLERCONFIG) knows is opened when it is plugged
// in, closed when it goes, and read in the standard layout.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/pad_mapping.h"

struct SdlPads {
  std::vector<SDL_GameController*> open;
};

// Opens a pad that arrived, closes one that left; false for other events.
bool HandlePadEvent(SdlPads& pads, const SDL_Event& event);

// The state of every open pad.
std::vector<PadState> ReadSdlPads(const SdlPads& pads);

void CloseSdlPads(SdlPads& pads);
