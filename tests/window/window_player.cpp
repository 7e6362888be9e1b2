// Plays the real game in its window with the test player: it looks at the
// window through the X server, decodes the cells into the headless screen,
// where the test player reads them, and turns the keys the player holds into
// real key presses and releases (XTest), as a person at the keyboard would.
//   window_player WINDOW GOAL SECONDS
// GOAL "grip": until the claw holds a letter; "tally": until the stage-clear
// panel shows. Exit status 0 when the goal showed, 1 when SECONDS passed
// first, 2 when the window could not be read. The last screen read goes to
// standard output, a count of looks and their times to standard error.
//
// The game reads the held keys once per 90 ms tick and draws right after.
// So the player is asked once per tick, as soon as a tick's drawing shows,
// and what it holds reaches the game long before the next tick reads the
// keys: a move lasts one tick unless the next look asks for it again, and
// the space bar goes up for a tick between two presses. A tick that changes
// nothing on the screen is timed from the last change seen.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/test_player.h"
#include "tests/window/screen_loading.h"
#include "tests/window/window_capture.h"
#include "tests/window/window_keys.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr Ms kTick{90};
// Two looks closer than this see the same tick, drawn in two presents.
constexpr Ms kLeastStepGap{50};
// How late a tick's drawing may show before the tick counts as unchanged.
constexpr Ms kQuietTickSlack{15};
// Looks start this long before the next tick is due to show.
constexpr Ms kWakeBeforeTick{20};
constexpr Ms kLookInterval{2};

enum class Goal { Grip, Tally };

struct LookTimes {
  int looks = 0;
  double totalMs = 0;
  double longestMs = 0;
  int steps = 0;
  int quietSteps = 0;       // for ticks that changed nothing
  double latestStepMs = 0;  // after the screen changed, bounded by the look before
};

bool GoalShown(Goal goal) {
  return goal == Goal::Tally ? StageClearShown() : ClawHoldsALetter();
}

// Reads the window once; false when it could not be read whole.
bool Look(Display* display, Window window, SurfacePlacement& at, DecodedScreen& screen,
          LookTimes& times) {
  const auto start = Clock::now();
  static RgbImage image;
  if (!CaptureWindow(display, window, image)) return false;
  int failures = 0;
  if (at.scale != 0) screen = DecodeScreenAt(image, at, failures);
  if (at.scale == 0 || failures > 0) screen = DecodeScreen(image, at, failures);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ++times.looks;
  times.totalMs += ms;
  if (ms > times.longestMs) times.longestMs = ms;
  return failures == 0;
}

HeldKeys KeysThePlayerHolds() {
  HeldKeys keys;
  std::lock_guard guard(Core().lock);
  for (size_t key = 0; key < kPlayerScanCodes.size(); ++key) {
    keys.down[key] = KeyHeld(Core().keys, kPlayerScanCodes[key]);
  }
  return keys;
}

// The time of the first tick after `after` that should show by then, as
// ticks counted from the last change seen, with some slack.
Clock::time_point NextQuietTick(Clock::time_point lastChange, Clock::time_point after) {
  Clock::time_point tick = lastChange + kTick + kQuietTickSlack;
  while (tick <= after) tick += kTick;
  return tick;
}

int Play(Display* display, Window window, Goal goal, Clock::time_point deadline) {
  SurfacePlacement at;
  DecodedScreen screen, shown;
  HeldKeys held;
  LookTimes times;
  Clock::time_point lastChange = Clock::now(), lastStep = lastChange - kTick;
  Clock::time_point quietStep = lastChange;
  bool stepDue = true;
  int unreadable = 0;
  int status = 1;
  Clock::time_point lastLook = lastChange;
  bool polling = false;  // the look before came just before this one
  while (Clock::now() < deadline) {
    const Clock::time_point lookStart = Clock::now();
    if (!Look(display, window, at, screen, times)) {
      if (++unreadable > 500) {
        status = 2;
        break;
      }
      std::this_thread::sleep_for(kLookInterval);
      continue;
    }
    unreadable = 0;
    const Clock::time_point now = Clock::now();
    const double sinceLastLook = std::chrono::duration<double, std::milli>(now - lastLook).count();
    lastLook = lookStart;
    if (screen != shown) {
      if (polling && sinceLastLook > times.latestStepMs) times.latestStepMs = sinceLastLook;
      shown = screen;
      lastChange = now;
      stepDue = true;
      LoadDecodedScreen(shown);
      if (GoalShown(goal)) {
        status = 0;
        break;
      }
    }
    if ((stepDue && now - lastStep >= kLeastStepGap) || now >= quietStep) {
      TestPlayerStep();
      HoldKeys(display, KeysThePlayerHolds(), held);
      ++times.steps;
      if (!stepDue) ++times.quietSteps;
      lastStep = now;
      stepDue = false;
      quietStep = NextQuietTick(lastChange, now + kLeastStepGap);
      std::this_thread::sleep_until(lastChange + kTick - kWakeBeforeTick);
      polling = false;
    } else {
      std::this_thread::sleep_for(kLookInterval);
      polling = true;
    }
  }
  ReleaseKeys(display, held);
  std::fputs(ScreenText().c_str(), stdout);
  std::fprintf(stderr,
               "window_player: %d looks of %.1f ms on average, %.1f ms at most; %d steps (%d on "
               "unchanged ticks), at most %.1f ms after the screen changed\n",
               times.looks, times.looks ? times.totalMs / times.looks : 0.0, times.longestMs,
               times.steps, times.quietSteps, times.latestStepMs);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[2], "grip") != 0 && std::strcmp(argv[2], "tally") != 0)) {
    std::fprintf(stderr, "usage: window_player WINDOW grip|tally SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int unused = 0;
  if (display == nullptr || !XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
    std::fprintf(stderr, "window_player: no X display with XTest\n");
    return 2;
  }
  UseHeadlessBackend();
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const Goal goal = std::strcmp(argv[2], "grip") == 0 ? Goal::Grip : Goal::Tally;
  const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
  const int status = Play(display, window, goal, deadline);
  XCloseDisplay(display);
  return status;
}
