#include "platform/sdl/event_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

namespace {

using Clock = EventWait::Clock;

// Where the input devices cannot be watched, a new pad is looked for this
// often, as SDL itself looked.
constexpr auto kPadSearch = std::chrono::seconds(3);
// A new device is set up (its rights, its place in udev) some time after its
// node appears; meanwhile pads are looked for this often.
constexpr auto kDevicesSettle = std::chrono::seconds(5);
constexpr auto kSettlingPadSearch = std::chrono::milliseconds(250);
// An open pad is read at least this often while the program waits for a
// key (SDL gives no descriptor to wait on).
constexpr int kPadLookMs = 50;
// SDL finishes some changes a while after the events that began them (a
// focus change soon after a mode change waits 200 ms): after the display
// had something, SDL gets one more look this much later.
constexpr auto kFollowUp = std::chrono::milliseconds(500);
// And it gets the events at least this often when the program is awake
// anyway, for its periodic work (keeping the screen saver off, say).
constexpr auto kPumpAtLeast = std::chrono::seconds(1);

int MsUntil(Clock::time_point end) {
  if (end == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// The shorter of two waits in milliseconds, -1 being no limit.
int ShorterMs(int ms, int otherMs) {
  if (ms < 0) return otherMs;
  return otherMs < 0 ? ms : std::min(ms, otherMs);
}

void NoteDeviceChange(EventWait& wait) {
  if (!DevicesChanged(wait.devices)) return;
  const Clock::time_point now = Clock::now();
  wait.devicesSettle = now + kDevicesSettle;
  wait.nextPadSearch = now;
}

bool EventsWaiting(EventWait& wait) {
  return X11EventsWaiting(wait.connection) || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// SDL gets the display's events when some came, and when it is due a look.
void PumpIfDue(EventWait& wait, bool came) {
  const Clock::time_point now = Clock::now();
  if (came || now >= wait.followUp || now - wait.lastPump >= kPumpAtLeast) {
    PumpDisplay(wait);
    wait.followUp = came ? now + kFollowUp : Clock::time_point::max();
  }
}

// Sleeps on the socket, the signal's descriptor and the devices' watch.
void WaitOnConnection(EventWait& wait, int ms) {
  bool came = EventsWaiting(wait);
  if (!came) {
    pollfd wake[] = {{.fd = wait.connection.fd, .events = POLLIN, .revents = 0},
                     {.fd = wait.wakeFd, .events = POLLIN, .revents = 0},
                     {.fd = wait.devices.fd, .events = POLLIN, .revents = 0}};
    poll(wake, std::size(wake), ShorterMs(ms, MsUntil(wait.followUp)));
    came = wake[0].revents != 0;
    if (wake[2].revents != 0) NoteDeviceChange(wait);
  }
  PumpIfDue(wait, came);
}

timespec TimeUntil(Clock::time_point until) {
  using std::chrono::nanoseconds;
  const nanoseconds left = std::max(nanoseconds(0), until - Clock::now());
  constexpr nanoseconds::rep kPerSecond = 1'000'000'000;
  return {.tv_sec = static_cast<time_t>(left.count() / kPerSecond),
          .tv_nsec = static_cast<long>(left.count() % kPerSecond)};
}

}  // namespace

void OpenEventWait(EventWait& wait, SDL_Window* window, int wakeFd) {
  CloseEventWait(wait);
  wait.wakeFd = wakeFd;
  if (window && OpenX11Connection(wait.connection, window))
    OpenDeviceWatch(wait.devices, InputDeviceDirectories());
}

void CloseEventWait(EventWait& wait) {
  CloseDeviceWatch(wait.devices);
  wait.connection = X11Connection{};
}

int PadWaitMs(const EventWait& wait, bool padsOpen) {
  return padsOpen ? kPadLookMs : MsUntil(wait.nextPadSearch);
}

std::optional<SDL_Event> WaitForDisplay(EventWait& wait, int ms) {
  if (wait.connection.fd >= 0) {
    WaitOnConnection(wait, ms);
    return std::nullopt;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms)) return event;
  return std::nullopt;
}

void SleepOffDisplay(EventWait& wait, Clock::time_point until) {
  pollfd wake[] = {{.fd = wait.wakeFd, .events = POLLIN, .revents = 0},
                   {.fd = wait.devices.fd, .events = POLLIN, .revents = 0}};
  const timespec timeout = TimeUntil(until);
  ppoll(wake, std::size(wake), &timeout, nullptr);
  if (wake[1].revents != 0) NoteDeviceChange(wait);
  if (wait.connection.fd < 0) {
    PumpDisplay(wait);
  } else {
    PumpIfDue(wait, EventsWaiting(wait));  // reads in what the socket has
  }
}

void PumpDisplay(EventWait& wait) {
  SDL_PumpEvents();
  wait.lastPump = Clock::now();
}

bool PadLookDue(EventWait& wait, bool padsOpen) {
  const Clock::time_point now = Clock::now();
  if (!padsOpen && now < wait.nextPadSearch) return false;
  if (wait.devices.fd < 0) {
    wait.nextPadSearch = now + kPadSearch;
  } else if (now < wait.devicesSettle) {
    wait.nextPadSearch = now + kSettlingPadSearch;
  } else {
    wait.nextPadSearch = Clock::time_point::max();
  }
  return true;
}
