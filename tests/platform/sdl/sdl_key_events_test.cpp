// SDL's events translated into the shared key identity, and through the
// shared key table into the keys the game reads.
#include "platform/sdl/sdl_key_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input/key_mapping.h"
#include "platform/input/keys.h"

namespace {

// Feeds hand-built SDL events through two steps: KeyEventOfSdl turns an event into an optional
// KeyEvent, and KeysOfEvent turns that into key strings and a full-screen toggle flag. Some tests
// look at the first step alone; others run a whole sequence through KeysOf, which passes the
// events in order through one filter. SDL is not started here: the events are plain structs, and
// the held keys are a plain array.
std::string Ext(int code) {
  return {kExtendedKeyPrefix, static_cast<char>(code)};
}

SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym = {scancode, keycode, mod, 0};
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds, so the zeroed last byte still ends the
  // string when the text is too long.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}

std::vector<std::string> KeysOf(const std::vector<SDL_Event>& events, int* toggles = nullptr) {
  // One filter serves the whole sequence and is new on each call, so nothing carries over between
  // calls.
  KeyEventFilter filter;
  std::vector<std::string> keys;
  for (const SDL_Event& event : events) {
    const std::optional<KeyEvent> keyEvent = KeyEventOfSdl(event);
    if (!keyEvent) continue;
    EventKeys result = KeysOfEvent(*keyEvent, filter);
    // Adds to the caller's count without resetting it, so a count can run on over several calls.
    if (toggles && result.toggleFullScreen) ++*toggles;
    keys.insert(keys.end(), result.keys.begin(), result.keys.end());
  }
  return keys;
}

TEST(SdlKeyEventsTest, ModifiersTranslateFlagByFlag) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {KMOD_NONE, kModNone},
      {KMOD_LSHIFT, kModLeftShift},
      {KMOD_RSHIFT | KMOD_LCTRL, kModRightShift | kModLeftCtrl},
      {KMOD_RCTRL | KMOD_LALT, kModRightCtrl | kModLeftAlt},
      {KMOD_RALT | KMOD_MODE, kModRightAlt | kModAltGr},
      {KMOD_NUM | KMOD_CAPS, kModNumLock},  // Caps Lock changes no key
  };
  for (const auto& [sdl, expected] : cases) EXPECT_EQ(KeyModifiersOfSdl(sdl), expected) << sdl;
}

TEST(SdlKeyEventsTest, KeyPressKeepsPositionLayoutCharacterAndRepeat) {
  // The key at the Q position on a layout that gives 'a' there, as on a French keyboard: usage
  // keeps the position, layoutCharacter the letter.
  const std::optional<KeyEvent> press =
      KeyEventOfSdl(KeyDown(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, true));
  ASSERT_TRUE(press);
  EXPECT_EQ(press->kind, KeyEvent::kPress);
  EXPECT_EQ(press->usage, UsageLetter('q'));
  EXPECT_EQ(press->layoutCharacter, U'a');
  EXPECT_EQ(press->modifiers, kModLeftCtrl);
  EXPECT_TRUE(press->repeat);
  // SDLK_UP is a scancode with a marker bit set, not a character, so it must come out as 0.
  EXPECT_EQ(KeyEventOfSdl(KeyDown(SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE))->layoutCharacter, 0u);
}

TEST(SdlKeyEventsTest, EventsBecomeTheGamesKeys) {
  // Seven events give five keys. Ctrl+A gives "\x01" and the text "a" after it adds nothing; the
  // two UTF-8 bytes of é become the single code page 437 byte 0x82.
  EXPECT_EQ(KeysOf({KeyDown(SDL_SCANCODE_Y, SDLK_y, KMOD_NONE), Text("y"),
                    KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE),
                    KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Text("a"),
                    KeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE), Text("\xc3\xa9")}),
            (std::vector<std::string>{"y", Ext(75), "\x01", "\x1b", "\x82"}));
}

TEST(SdlKeyEventsTest, CloseButtonAndAltF4BothQueueTheCloseRequest) {
  EXPECT_EQ(
      KeysOf({WindowEvent(SDL_WINDOWEVENT_CLOSE), KeyDown(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
              KeyDown(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true)}),
      (std::vector<std::string>(3, std::string(kKeyCloseRequest))));
  EXPECT_FALSE(KeyEventOfSdl(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_FALSE(KeyEventOfSdl(WindowEvent(SDL_WINDOWEVENT_EXPOSED)));
}

TEST(SdlKeyEventsTest, AltEnterTogglesOncePerPressWithoutAKey) {
  int toggles = 0;
  const SDL_Event press = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  const SDL_Event repeat = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true);
  EXPECT_EQ(KeysOf({press, repeat, repeat, repeat, repeat}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 1);
  // A second press counts even with no release between: the count goes from 1 to 3.
  EXPECT_EQ(KeysOf({press, repeat, press}, &toggles), std::vector<std::string>{});
  EXPECT_EQ(toggles, 3);
}

TEST(SdlKeyEventsTest, SdlsHeldKeysArrayReadsByUsage) {
  uint8_t held[SDL_NUM_SCANCODES] = {};
  held[SDL_SCANCODE_KP_4] = 1;
  held[SDL_SCANCODE_SPACE] = 1;
  KeyTable table;
  // The array is indexed by SDL scancode, the table by the game's codes: keypad 4 (92) reads as
  // 75, space (44) as 57.
  ReadHeldKeys(held, SDL_NUM_SCANCODES, table);
  EXPECT_TRUE(KeyHeld(table, 75));
  EXPECT_TRUE(KeyHeld(table, 57));
  EXPECT_FALSE(KeyHeld(table, 72));
}

}  // namespace
