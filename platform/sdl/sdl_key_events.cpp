/*
 * Turns one SDL event into the shared key identity, or into nothing when it has no meaning as a
 * key. KeyEventOfSdl chooses the case by event type and, for a key going down, gathers the
 * physical key, the layout's character and the modifiers through the small helpers. Nothing is
 * remembered between calls, so a press and the text it types come out as two separate events.
 */
#include "platform/sdl/sdl_key_events.h"

#include <utility>

namespace {

// SDL numbers its scancodes by USB HID usage; the shared table relies on it.
constexpr bool SameKey(SDL_Scancode scancode, KeyUsage usage) {
  return static_cast<int>(scancode) == static_cast<int>(usage);
}
// KeyEventOfSdl casts a scancode to KeyUsage without a table, so a difference must stop the build
// here instead of mixing up keys.
static_assert(SameKey(SDL_SCANCODE_A, kUsageA) && SameKey(SDL_SCANCODE_0, kUsage0));
static_assert(SameKey(SDL_SCANCODE_RETURN, kUsageEnter) &&
              SameKey(SDL_SCANCODE_SLASH, kUsageSlash));
static_assert(SameKey(SDL_SCANCODE_F12, kUsageF12) && SameKey(SDL_SCANCODE_UP, kUsageUp));
static_assert(SameKey(SDL_SCANCODE_KP_0, kUsageKeypad0) &&
              SameKey(SDL_SCANCODE_NONUSBACKSLASH, kUsageNonUsBackslash));
static_assert(SameKey(SDL_SCANCODE_LCTRL, kUsageLeftCtrl) &&
              SameKey(SDL_SCANCODE_RGUI, kUsageRightGui));
static_assert(SDL_NUM_SCANCODES >= kKeyUsages);

constexpr std::pair<uint16_t, KeyModifier> kModifierFlags[] = {
    {KMOD_LSHIFT, kModLeftShift}, {KMOD_RSHIFT, kModRightShift}, {KMOD_LCTRL, kModLeftCtrl},
    {KMOD_RCTRL, kModRightCtrl},  {KMOD_LALT, kModLeftAlt},      {KMOD_RALT, kModRightAlt},
    {KMOD_MODE, kModAltGr},       {KMOD_NUM, kModNumLock},
};

// SDL's keycodes below its scancode mask are the layout's characters.
char32_t LayoutCharacter(SDL_Keycode keycode) {
  // SDLK_UP carries the mask bit and gives 0, while the keycode of 'a', 97, passes through as 97.
  return (keycode & SDLK_SCANCODE_MASK) != 0 || keycode < 0 ? 0 : static_cast<char32_t>(keycode);
}

}  // namespace

uint16_t KeyModifiersOfSdl(uint16_t sdlModifiers) {
  uint16_t modifiers = kModNone;
  // Modifiers without a row in the table, such as Caps Lock, are dropped.
  for (const auto& [sdl, flag] : kModifierFlags) {
    if ((sdlModifiers & sdl) != 0) modifiers |= flag;
  }
  return modifiers;
}

std::optional<KeyEvent> KeyEventOfSdl(const SDL_Event& event) {
  KeyEvent key;
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& sym = event.key.keysym;
    key.usage = static_cast<KeyUsage>(sym.scancode);
    key.layoutCharacter = LayoutCharacter(sym.sym);
    key.modifiers = KeyModifiersOfSdl(sym.mod);
    key.repeat = event.key.repeat != 0;
  } else if (event.type == SDL_TEXTINPUT) {
    key.kind = KeyEvent::kText;
    key.text = event.text.text;
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    key.kind = KeyEvent::kCloseRequest;
  } else {
    // Key releases end here too: held keys are read from SDL's keyboard state instead.
    return std::nullopt;
  }
  return key;
}
