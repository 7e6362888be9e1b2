// SDL's keyboard and window events in the shared key identity. SDL's
// scancodes are USB HID usages, so its array of held keys is indexed the way
// ReadHeldKeys reads it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/input/key_identity.h"

// SDL's modifier state as KeyModifier flags.
uint16_t KeyModifiersOfSdl(uint16_t sdlModifiers);

// A key press or auto-repeat, text input or the window's close request;
// nothing for every other event.
std::optional<KeyEvent> KeyEventOfSdl(const SDL_Event& event);
