// SDL's game controllers as pads, driven by SDL's virtual joystick on this
// thread: opened when SDL announces them, read in the standard layout, and a
// press whose release is handled with it (a quick tap while the main thread
// was busy) still read once.
#include "platform/sdl/sdl_pads.h"

#include <gtest/gtest.h>

namespace {

// SDL maps a virtual pad's buttons in its own order: A, B, X, Y, Back,
// Guide, Start, the sticks, the shoulders, then the direction pad.
enum VirtualButton { kA = 0, kStart = 6, kLeft = 13, kVirtualButtons = 15 };

class SdlPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = kVirtualButtons;
    desc.name = "Quenk test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr);
    HandleEvents();
    ASSERT_EQ(pads_.open.size(), 1U);
  }

  void TearDown() override {
    CloseSdlPads(pads_);
    if (joystick_) SDL_JoystickClose(joystick_);
    SDL_Quit();
  }

  void HandleEvents() {
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandlePadEvent(pads_, event);
  }

  void SetButton(int button, bool pressed) {
    SDL_JoystickSetVirtualButton(joystick_, button, pressed ? 1 : 0);
    SDL_JoystickUpdate();
  }

  SDL_Joystick* joystick_ = nullptr;
  SdlPads pads_;
};

TEST_F(SdlPadsTest, ButtonsAndStickReadInTheStandardLayout) {
  SetButton(kA, true);
  SetButton(kStart, true);
  SDL_JoystickSetVirtualAxis(joystick_, 0, SDL_JOYSTICK_AXIS_MIN);
  HandleEvents();
  const std::vector<PadState> states = ReadSdlPads(pads_);
  ASSERT_EQ(states.size(), 1U);
  EXPECT_TRUE(states[0].pressed[kPadSouth]);
  EXPECT_TRUE(states[0].pressed[kPadStart]);
  EXPECT_FALSE(states[0].pressed[kPadEast]);
  EXPECT_FLOAT_EQ(states[0].stickX, -1.0F);
  EXPECT_FLOAT_EQ(states[0].stickY, 0.0F);
}

TEST_F(SdlPadsTest, AQuickTapHandledWithItsReleaseIsReadOnce) {
  SetButton(kLeft, true);  // pressed and let go before a reading
  SetButton(kLeft, false);
  HandleEvents();
  EXPECT_TRUE(ReadSdlPads(pads_)[0].pressed[kPadLeft]);
  EXPECT_FALSE(ReadSdlPads(pads_)[0].pressed[kPadLeft]);
}

}  // namespace
