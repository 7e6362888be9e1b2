// How the program's thread sleeps until the display, a signal or a gamepad
// has something for it. On X11 it sleeps on the connection's socket itself
// and hands SDL the events only when some came (SDL's own wait reads and
// flushes the socket three times a call, whether or not anything came);
// elsewhere SDL's wait is used. Newly plugged pads are looked for when the
// input devices change, or every few seconds where that cannot be watched.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

#include "platform/sdl/device_watch.h"
#include "platform/sdl/x11_connection.h"

struct EventWait {
  using Clock = std::chrono::steady_clock;
  int wakeFd = -1;           // written when a signal must end the wait
  X11Connection connection;  // open where the wait sleeps on its socket
  DeviceWatch devices;       // watched only where the wait sleeps on the socket
  Clock::time_point lastPump;
  Clock::time_point followUp;  // when SDL gets another look after events
  Clock::time_point nextPadSearch;
  Clock::time_point devicesSettle;  // until then a change may still be going on
};

// `window` may be null (no window yet): SDL's wait is used until one opens.
void OpenEventWait(EventWait& wait, SDL_Window* window, int wakeFd);
void CloseEventWait(EventWait& wait);

// How long a wait for a key may sleep before the pads want a look (-1: no
// limit).
int PadWaitMs(const EventWait& wait, bool padsOpen);

// Sleeps until the display has something or `ms` pass (-1: no limit); the
// event SDL's wait took, if it took one (others are left in SDL's queue).
std::optional<SDL_Event> WaitForDisplay(EventWait& wait, int ms);

// Sleeps until `until` without waking for the display (a signal or a
// change of the input devices still ends it), then hands SDL the display's
// events if some came.
void SleepOffDisplay(EventWait& wait, EventWait::Clock::time_point until);

// Hands SDL the display's events now.
void PumpDisplay(EventWait& wait);

// Whether the pads are to be read, or looked for, now.
bool PadLookDue(EventWait& wait, bool padsOpen);
