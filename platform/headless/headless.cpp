#include "platform/headless/headless.h"

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/replay.h"

namespace {

using Kind = ReplayEvent::Kind;

struct HeadlessState {
  double clockOrigin = kHeadlessClockOrigin;
  int64_t nowMs = 0;
  bool focused = true;
  int beeps = 0;
  std::vector<ReplayEvent> script;  // by time; equal times in the order given
  size_t nextEvent = 0;
  std::function<void(int32_t)> onPause;
  Replay* recording = nullptr;
};

HeadlessState state;

void Record(ReplayEvent event) {
  if (state.recording) state.recording->events.push_back(std::move(event));
}

void Apply(const ReplayEvent& event) {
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

void Schedule(ReplayEvent event) {
  const auto pending = state.script.begin() + static_cast<std::ptrdiff_t>(state.nextEvent);
  const auto at = std::upper_bound(pending, state.script.end(), event.ms,
                                   [](int64_t ms, const ReplayEvent& e) { return ms < e.ms; });
  state.script.insert(at, std::move(event));
}

void Pause(int32_t ms) {
  if (state.onPause) state.onPause(ms);
  if (state.recording) state.recording->frames.push_back({state.nowMs, ScreenHash()});
  const int64_t until = state.nowMs + std::max<int32_t>(ms, 0);
  // A pause from s to u applies the events due in [s, u), after the hook: an
  // event recorded from the hook at s plays back at the same place.
  while (state.nextEvent < state.script.size() && state.script[state.nextEvent].ms < until) {
    const ReplayEvent event = state.script[state.nextEvent++];
    state.nowMs = std::max(state.nowMs, event.ms);
    Apply(event);
  }
  state.nowMs = until;
}

double Clock() {
  return state.clockOrigin + static_cast<double>(state.nowMs) / 1000.0;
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
    ResetCellScreen(Core().screen);
    ReleaseAllKeys(Core().keys);
    ClearKeys(Core().queue);
  }
  // A script's keys come at its times, which only pauses reach: a turn
  // waiting for a key goes on pausing as asked.
  UseBackend(Backend{
      .open = nullptr, .pause = Pause, .clockSeconds = Clock, .beep = Beep, .waitForKey = nullptr});
}

int64_t HeadlessNowMs() {
  return state.nowMs;
}

void HeadlessHoldKey(int scanCode, bool held) {
  if (!state.focused) return;
  {
    std::lock_guard guard(Core().lock);
    if (KeyHeld(Core().keys, scanCode) == held) return;
    SetKeyHeld(Core().keys, scanCode, held);
  }
  Record({state.nowMs, held ? Kind::Hold : Kind::Release, scanCode, {}});
}

void HeadlessType(std::string_view key) {
  if (!state.focused || key.empty()) return;
  {
    std::lock_guard guard(Core().lock);
    PushKey(Core().queue, key);
  }
  Record({state.nowMs, Kind::Type, 0, std::string(key)});
}

void HeadlessSetFocus(bool focused) {
  state.focused = focused;
  {
    std::lock_guard guard(Core().lock);
    ReleaseAllKeys(Core().keys);
  }
  Record({state.nowMs, focused ? Kind::Focus : Kind::Blur, 0, {}});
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

void HeadlessRecord(Replay* into) {
  state.recording = into;
  if (into) into->clockOrigin = state.clockOrigin;
}

void HeadlessPlay(const Replay& replay) {
  for (const ReplayEvent& event : replay.events) Schedule(event);
}
