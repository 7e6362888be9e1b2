// Plays the real game in its window with the test player: it looks at the
// window through the X server, decodes the cells into the headless screen,
// where the test player reads them, and turns the keys the player holds into
// real key presses and releases (XTest), as a person at the keyboard would.
//   window_player WINDOW GOAL SECONDS
// GOAL "grip": until the claw holds a letter above the bottom row, where no
// truck passing below can take it from the claw before the test looks;
// "tally": until the stage-clear panel shows. Exit status 0 when the goal showed, 1 when SECONDS
// passed first, 2 when the window could not be read. The last screen read goes to standard output,
// a count of looks and their times to standard error.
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
// About a second of failed looks: the window is gone.
constexpr int kMostUnreadableLooks = 500;

// The claw's lowest row: a truck's bed passes just below it.
constexpr int kBottomRow = 24;
constexpr size_t kUpKey = 0;  // in kPlayerScanCodes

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
  if (goal == Goal::Tally) return StageClearShown();
  const int row = RowOfClawHoldingALetter();
  return row != 0 && row < kBottomRow;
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

// For a grip, a letter gripped on the bottom row is lifted a row, out of
// the reach of a truck that would take the due letter from the claw; else
// the test player decides.
HeldKeys KeysForTheStep(Goal goal) {
  if (goal == Goal::Grip && RowOfClawHoldingALetter() == kBottomRow) {
    HeldKeys lift;
    lift.down[kUpKey] = true;
    return lift;
  }
  TestPlayerStep();
  return KeysThePlayerHolds();
}

// When to ask the player: once per tick, as soon as the tick's drawing
// shows, or, for a tick that changed nothing, when it should have shown.
struct Pacing {
  Clock::time_point lastChange = Clock::now();
  Clock::time_point lastStep = lastChange - kTick;
  Clock::time_point quietStep = lastChange;
  bool changeUnanswered = true;
  Clock::time_point lastLook = lastChange;
  bool polling = false;  // the look before came just before this one
};

// The time of the first tick after `after` that should show by then, as
// ticks counted from the last change seen, with some slack.
Clock::time_point NextQuietTick(Clock::time_point lastChange, Clock::time_point after) {
  Clock::time_point tick = lastChange + kTick + kQuietTickSlack;
  while (tick <= after) tick += kTick;
  return tick;
}

void NoteChange(Pacing& pacing, Clock::time_point now, LookTimes& times) {
  const double sinceLastLook =
      std::chrono::duration<double, std::milli>(now - pacing.lastLook).count();
  if (pacing.polling && sinceLastLook > times.latestStepMs) times.latestStepMs = sinceLastLook;
  pacing.lastChange = now;
  pacing.changeUnanswered = true;
}

bool StepDue(const Pacing& pacing, Clock::time_point now) {
  return (pacing.changeUnanswered && now - pacing.lastStep >= kLeastStepGap) ||
         now >= pacing.quietStep;
}

// One look of the test player and the keys it holds pressed for real.
void Step(Display* display, Goal goal, HeldKeys& held, Pacing& pacing, Clock::time_point now,
          LookTimes& times) {
  HoldKeys(display, KeysForTheStep(goal), held);
  ++times.steps;
  if (!pacing.changeUnanswered) ++times.quietSteps;
  pacing.lastStep = now;
  pacing.changeUnanswered = false;
  pacing.quietStep = NextQuietTick(pacing.lastChange, now + kLeastStepGap);
}

// Looks until the goal shows (0), the deadline passes (1) or the window
// cannot be read (2).
int PlayUntil(Display* display, Window window, Goal goal, Clock::time_point deadline,
              HeldKeys& held, LookTimes& times) {
  SurfacePlacement at;
  DecodedScreen screen, shown;
  Pacing pacing;
  int unreadable = 0;
  while (Clock::now() < deadline) {
    const Clock::time_point lookStart = Clock::now();
    if (!Look(display, window, at, screen, times)) {
      if (++unreadable > kMostUnreadableLooks) return 2;
      std::this_thread::sleep_for(kLookInterval);
      continue;
    }
    unreadable = 0;
    const Clock::time_point now = Clock::now();
    if (screen != shown) {
      NoteChange(pacing, now, times);
      shown = screen;
      LoadDecodedScreen(shown);
      if (GoalShown(goal)) return 0;
    }
    pacing.lastLook = lookStart;
    pacing.polling = !StepDue(pacing, now);
    if (pacing.polling) {
      std::this_thread::sleep_for(kLookInterval);
    } else {
      Step(display, goal, held, pacing, now, times);
      std::this_thread::sleep_until(pacing.lastChange + kTick - kWakeBeforeTick);
    }
  }
  return 1;
}

int Play(Display* display, Window window, Goal goal, Clock::time_point deadline) {
  HeldKeys held;
  LookTimes times;
  const int status = PlayUntil(display, window, goal, deadline, held, times);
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
