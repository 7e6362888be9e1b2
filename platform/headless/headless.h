// The headless backend, for tests and verification: no window, a virtual
// clock that only PauseMs advances, and a script of input events applied as
// that clock passes their times. The cells and the surface are kept as
// usual. Recordings are made and played at the seam (platform/recording/),
// as for every backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// ClockSeconds() when the virtual clock reads 0 ms.
inline constexpr double kHeadlessClockOrigin = 1000.0;

// Installs the backend and starts afresh: clock at 0 ms, blank screen, no
// keys held or queued, empty script, window focused, no pause hook.
// ClockSeconds() then reads `clockOrigin`; the game seeds its
// random source from it, so the origin chooses the stages.
void UseHeadlessBackend(double clockOrigin = kHeadlessClockOrigin);

int64_t HeadlessNowMs();

// Makes the clock read like a real machine's: every pause makes it later by
// up to `maxMicroseconds` more (0: exact, the default). The script and
// HeadlessNowMs() keep the exact time.
void HeadlessLateClock(int32_t maxMicroseconds, uint32_t seed);

// Input now.
void HeadlessHoldKey(int scanCode, bool held);
void HeadlessType(std::string_view key);  // one key string, as TakeKey gives it
void HeadlessSetFocus(bool focused);      // either way the key table is cleared

// Input at a virtual time. The pause that runs from s to u applies the
// events due in [s, u), after its hook; events due at the same time apply in
// the order given.
void HeadlessHoldKeyAt(int64_t ms, int scanCode, bool held);
void HeadlessTypeAt(int64_t ms, std::string_view key);
void HeadlessSetFocusAt(int64_t ms, bool focused);

// Called at the start of every PauseMs, before the clock moves: the place
// where a scripted player looks at the screen and decides what to hold.
void HeadlessOnPause(std::function<void(int32_t ms)> hook);

// Beeps output since the backend was installed.
int HeadlessBeeps();
