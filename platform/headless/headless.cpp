/*
 * Runs the game without a window, on a clock that moves only in Pause. Scripted input waits in a
 * list ordered by time; each pause calls the hook, then applies the events it passes over through
 * the same functions a test calls directly, and these write to the shared core under its lock.
 * UseHeadlessBackend comes first, because it wipes the script, the hook and the clock settings.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <random>
#include <vector>

#include "platform/backend.h"

namespace {

// An input event of the script, at its virtual time.
struct ScriptEvent {
  int64_t ms;
  enum class Kind { Hold, Release, Type, Focus, Blur } kind;
  int scanCode;     // Hold, Release
  std::string key;  // Type: the key string
};

using Kind = ScriptEvent::Kind;

struct HeadlessState {
  double clockOrigin = kHeadlessClockOrigin;
  int64_t nowMs = 0;
  int64_t lateUs = 0;  // how far past nowMs a late-waking machine's clock reads
  int32_t maxLateUs = 0;
  std::minstd_rand lateness;
  bool focused = true;
  int beeps = 0;
  std::vector<ScriptEvent> script;  // by time; equal times in the order given
  // Events before this index have been applied but stay in the list.
  size_t nextEvent = 0;
  std::function<void(int32_t)> onPause;
};

HeadlessState state;

void Apply(const ScriptEvent& event) {
  switch (event.kind) {
    case Kind::Hold:
      HeadlessHoldKey(event.scanCode, true);
      break;
    case Kind::Release:
      HeadlessHoldKey(event.scanCode, false);
      break;
    case Kind::Type:
      HeadlessType(event.key);
      break;
    case Kind::Focus:
      HeadlessSetFocus(true);
      break;
    case Kind::Blur:
      HeadlessSetFocus(false);
      break;
  }
}

void Schedule(ScriptEvent event) {
  // Searches only the events still to come, so one scheduled for a time already past goes in front
  // of them and is applied by the next pause.
  const auto pending = state.script.begin() + static_cast<std::ptrdiff_t>(state.nextEvent);
  const auto at = std::upper_bound(pending, state.script.end(), event.ms,
                                   [](int64_t ms, const ScriptEvent& e) { return ms < e.ms; });
  state.script.insert(at, std::move(event));
}

void Pause(int32_t ms) {
  // No lock is held here, so the hook may press keys itself. An event it schedules for the current
  // time is still applied by this pause if that is longer than 0 ms.
  if (state.onPause) state.onPause(ms);
  const int64_t until = state.nowMs + std::max<int32_t>(ms, 0);
  // A pause from s to u applies the events due in [s, u), after the hook.
  while (state.nextEvent < state.script.size() && state.script[state.nextEvent].ms < until) {
    const ScriptEvent event = state.script[state.nextEvent++];
    // An overdue event must not turn the clock back. A pause of 20 from 100 applies the events at
    // 100 to 119 and leaves one at 120.
    state.nowMs = std::max(state.nowMs, event.ms);
    Apply(event);
  }
  state.nowMs = until;
  if (state.maxLateUs > 0) {
    // Adds 0 to maxLateUs, and the delays pile up: with 500, three pauses make the clock at most
    // 1500 microseconds late.
    state.lateUs += static_cast<int64_t>(state.lateness() % (state.maxLateUs + 1u));
  }
}

double Clock() {
  if (state.lateUs == 0) return state.clockOrigin + static_cast<double>(state.nowMs) / 1000.0;
  // With origin 1000, 1500 ms gone and 250 microseconds late, this reads 1001.50025.
  return state.clockOrigin + static_cast<double>(state.nowMs * 1000 + state.lateUs) / 1e6;
}

void Beep() {
  ++state.beeps;
}

}  // namespace

void UseHeadlessBackend(double clockOrigin) {
  state = HeadlessState{};
  state.clockOrigin = clockOrigin;
  {
    std::lock_guard guard(Core().lock);
    // The core is not part of `state`, so its screen, keys and queue are cleared separately.
    ResetCellScreen(Core().screen);
    ReleaseAllKeys(Core().keys);
    ClearKeys(Core().queue);
  }
  // A script's keys come at its times, which only pauses reach: a turn
  // waiting for a key goes on pausing as asked.
  UseBackend(Backend{
      .open = nullptr, .pause = Pause, .clockSeconds = Clock, .beep = Beep, .waitForKey = nullptr});
}

void HeadlessLateClock(int32_t maxMicroseconds, uint32_t seed) {
  state.maxLateUs = maxMicroseconds;
  state.lateness.seed(seed);
}

int64_t HeadlessNowMs() {
  return state.nowMs;
}

void HeadlessHoldKey(int scanCode, bool held) {
  // Without focus even a release is ignored; losing it has already let go of the held keys.
  if (!state.focused) return;
  {
    std::lock_guard guard(Core().lock);
    if (KeyHeld(Core().keys, scanCode) == held) return;
    SetKeyHeld(Core().keys, scanCode, held);
  }
}

void HeadlessType(std::string_view key) {
  if (!state.focused || key.empty()) return;
  {
    std::lock_guard guard(Core().lock);
    PushKey(Core().queue, key);
  }
}

void HeadlessSetFocus(bool focused) {
  state.focused = focused;
  {
    std::lock_guard guard(Core().lock);
    // A key held across a focus change has to be pressed again, while keys already queued stay
    // queued.
    ReleaseAllKeys(Core().keys);
  }
}

void HeadlessHoldKeyAt(int64_t ms, int scanCode, bool held) {
  Schedule({ms, held ? Kind::Hold : Kind::Release, scanCode, {}});
}

void HeadlessTypeAt(int64_t ms, std::string_view key) {
  Schedule({ms, Kind::Type, 0, std::string(key)});
}

void HeadlessSetFocusAt(int64_t ms, bool focused) {
  Schedule({ms, focused ? Kind::Focus : Kind::Blur, 0, {}});
}

void HeadlessOnPause(std::function<void(int32_t ms)> hook) {
  state.onPause = std::move(hook);
}

int HeadlessBeeps() {
  return state.beeps;
}
