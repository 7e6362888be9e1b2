// A gamepad plays the desktop game: SDL's virtual joystick, which SDL maps
// itself (it takes no mapping of a player's for it, so SDL_GAMECONTROLLERCONFIG
// is not tried here), plugged in before the game or on its title screen, takes the title through
// the instructions into stage 1 and moves the hoist; pulled out while held,
// it lets go.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game/run_program.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace std::chrono_literals;

// SDL maps a virtual pad's buttons in its own order: A, B, X, Y, Back,
// Guide, Start, the sticks, the shoulders, then the direction pad.
enum VirtualButton { kA = 0, kX = 2, kVirtualButtons = 15 };

enum Failure {
  kPassed,
  kNoPad,
  kNoTitle,
  kNoInstructions,
  kNoStage,
  kNoHoist,
  kNotMoved,
  kStillHeld,
};

std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= 40; ++column) text += static_cast<char>(ReadGlyph(row, column));
  return text;
}

bool WaitForText(int row, const std::string& text) {
  for (int i = 0; i < 750; ++i) {  // 15 s: the sanitizers' builds start slowly
    if (RowText(row).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The hoist's head (┌┴┐) column in the play field, or 0.
int HoistColumn() {
  for (int row = 4; row <= 23; ++row) {
    const size_t at = RowText(row).find("\xda\xc1\xbf");
    if (at != std::string::npos) return static_cast<int>(at) + 2;
  }
  return 0;
}

void Tap(SDL_Joystick* pad, int button) {
  SDL_JoystickSetVirtualButton(pad, button, 1);
  std::this_thread::sleep_for(200ms);
  SDL_JoystickSetVirtualButton(pad, button, 0);
}

// The stick pushed right for a while: whether the hoist moved.
bool StickMovesTheHoist(SDL_Joystick* pad, int& column) {
  const int before = HoistColumn();
  SDL_JoystickSetVirtualAxis(pad, 0, SDL_JOYSTICK_AXIS_MAX);
  std::this_thread::sleep_for(600ms);
  SDL_JoystickSetVirtualAxis(pad, 0, 0);
  std::this_thread::sleep_for(200ms);
  column = HoistColumn();
  return column > before;
}

int AttachVirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 2;
  desc.nbuttons = kVirtualButtons;
  desc.vendor_id = 0x1234;
  desc.product_id = 0x5678;
  desc.name = "Quenk test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

// Plugged in on the title screen when `hotPlug`; then A, X (no) into stage
// 1, the stick moves the hoist; when `hotPlug`, the pad is pulled out with
// the stick held right, which must let go of the arrow.
Failure Drive(int index, bool hotPlug) {
  if (!WaitForText(23, "press space key")) return kNoTitle;
  if (hotPlug && (index = AttachVirtualPad()) < 0) return kNoPad;
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  if (!pad) return kNoPad;
  std::this_thread::sleep_for(300ms);
  Tap(pad, kA);
  if (!WaitForText(12, "use SPACE KEY to")) return kNoInstructions;
  Tap(pad, kX);
  if (!WaitForText(29, "Stage 01")) return kNoStage;
  std::this_thread::sleep_for(500ms);
  int column = HoistColumn();
  if (column == 0) return kNoHoist;
  if (!StickMovesTheHoist(pad, column)) return kNotMoved;
  if (!hotPlug) return kPassed;
  SDL_JoystickSetVirtualAxis(pad, 0, SDL_JOYSTICK_AXIS_MAX);
  std::this_thread::sleep_for(300ms);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  // Held on, the hoist would still be far from the rail's end meanwhile.
  std::this_thread::sleep_for(500ms);
  const int unplugged = HoistColumn();
  std::this_thread::sleep_for(450ms);
  return HoistColumn() == unplugged ? kPassed : kStillHeld;
}

// In a child: the game on the SDL backend with no display to show.
int PlayWithPad(bool hotPlug) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);  // the offscreen window has no focus
  alarm(60);
  if (SDL_Init(SDL_INIT_JOYSTICK) != 0) return kNoPad;
  const int index = hotPlug ? 0 : AttachVirtualPad();
  if (index < 0) return kNoPad;
  std::thread driver([index, hotPlug] { _exit(Drive(index, hotPlug)); });
  driver.detach();
  return RunWithSdlBackend(RunProgram) + 100;
}

class PadPlayTest : public ::testing::TestWithParam<bool> {};

TEST_P(PadPlayTest, APadStartsAStageAndMovesTheHoist) {
  TempDirectory directory;  // the game keeps its best score there
  const pid_t child = fork();
  if (child == 0) _exit(PlayWithPad(GetParam()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kPassed) << "1 no pad, 2 no title, 3 no instructions, "
                                             "4 no stage, 5 no hoist, 6 not moved, 7 still held";
}

INSTANTIATE_TEST_SUITE_P(PluggedInBeforeOrDuring, PadPlayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HotPlugged" : "AtStart"; });

}  // namespace
