#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/file_update.h"
#include "platform/input/key_mapping.h"
#include "platform/sdl/beeper.h"
#include "platform/sdl/display.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/sdl_key_events.h"
#include "platform/sdl/video_driver.h"
#ifdef QUENK_HAS_XKB_GUARD
#include "platform/sdl/xkb_guard.h"
#endif
#include "platform/sdl/sdl_pads.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// While a beep sounds the program also wakes this often, to rest the audio
// device after it; otherwise a wait lasts until an event, the pause's end
// or a signal.
constexpr int kBeepCheckMs = 100;
// The game reads keys only when a pause ends, so a pause this short (a
// tick's) sleeps through the display's events and looks at the window at
// its end; so does a longer one, this often, while a key is held (the
// display repeats it some 25 times a second). Each event would otherwise
// wake the program for nothing; window events wait that long at most.
constexpr auto kQuietLook = std::chrono::milliseconds(100);
constexpr int kSignalExitBase = 128;
constexpr int kNoDisplayStatus = 1;
constexpr const char* kNoDisplayNamed =
    "no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)";
// How long a signal's ending waits for the program to reach a pause.
constexpr auto kStopWait = std::chrono::seconds(2);
// How often that wait looks whether a save is still under way.
constexpr auto kSaveLook = std::chrono::milliseconds(20);

// What the thread taking signals shares with the program's thread.
struct SignalEnding {
  std::mutex lock;
  std::condition_variable changed;  // of takenOver
  std::atomic<int> caught{0};
  bool takenOver = false;  // the program reached a pause and ends itself
  Uint32 wakeEvent = 0;    // an event type of our own that only ends a wait
  int wakeFd = -1;         // an eventfd, written once a signal is caught
};

SignalEnding ending;

// The display, the keyboard and the beeper: served by the program's own
// thread, the process's main thread, in its pauses and waits for a key.
struct MainLoop {
  Display display;
  Beeper beeper;
  KeyEventFilter filter;
  SdlPads pads;
  EventWait wait;
  bool focused = false;
  bool startWindowed = false;
  void (*beforeSignalExit)() = nullptr;
};

MainLoop* running = nullptr;

void Shutdown(MainLoop& loop) {
  CloseSdlPads(loop.pads);
  CloseEventWait(loop.wait);
  CloseDisplay(loop.display);
  CloseBeeper(loop.beeper);
  SDL_Quit();
}

// --- Signals -----------------------------------------------------------------

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kEndingSignals) sigaddset(&signals, signal);
  return signals;
}

// SDL's own handlers would turn Ctrl+C into a quit event, which the game
// ignores; the program ends at its next pause instead. The signals are
// blocked in every thread (threads made later inherit that) and taken by
// one thread of their own, which ends the program's wait.
void BlockEndingSignals() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// A program that does not reach a pause in time is ended without its
// callback. A save under way is waited for however long its disk takes: a
// logout allows far more than the usual wait before it kills, and a save
// cut short would lose the score.
void EndUnlessTakenOver(int signal) {
  std::unique_lock guard(ending.lock);
  const auto done = [] { return ending.takenOver; };
  ending.changed.wait_for(guard, kStopWait, done);
  while (!done() && FileUpdateUnderWay()) ending.changed.wait_for(guard, kSaveLook, done);
  if (!done()) ending.changed.wait_for(guard, kStopWait, done);
  if (!done()) std::_Exit(kSignalExitBase + signal);
}

void TakeSignalsInThreadOfTheirOwn() {
  std::thread([] {
    const sigset_t signals = EndingSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    ending.caught = signal;
    eventfd_write(ending.wakeFd, 1);  // ends a quiet sleep
    SDL_Event event{};
    event.type = ending.wakeEvent;
    SDL_PushEvent(&event);  // ends a wait for the display's events
    EndUnlessTakenOver(signal);
  }).detach();
}

// At a pause, after a signal: the program's state is whole here, so the
// callback may read it.
void EndIfSignalled(MainLoop& loop) {
  const int signal = ending.caught;
  if (signal == 0) return;
  {
    std::lock_guard guard(ending.lock);
    ending.takenOver = true;
  }
  ending.changed.notify_all();
  if (loop.beforeSignalExit) loop.beforeSignalExit();
  Shutdown(loop);
  std::_Exit(kSignalExitBase + signal);
}

// --- The display's events -------------------------------------------------------

// Keys count as held only while the window has the keyboard focus; gaining
// or losing it releases them all, so none sticks after switching away.
void PollHeldKeys(MainLoop& loop) {
  const bool focused = loop.display.window && SDL_GetKeyboardFocus() == loop.display.window;
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  std::lock_guard guard(Core().lock);
  if (focused != loop.focused) {
    loop.focused = focused;
    ReleaseAllKeys(Core().keys);
  } else if (focused) {
    ReadHeldKeys(held, count, Core().keys);
  }
}

bool AnyKeyHeld(const MainLoop& loop) {
  std::lock_guard guard(Core().lock);
  return loop.focused && AnyKeyHeld(Core().keys);
}

// SDL ignores pads while another window has the focus (its default), so
// what they hold is read whatever the focus.
void PollPads(MainLoop& loop) {
  const std::vector<PadState> states = ReadSdlPads(loop.pads);
  std::lock_guard guard(Core().lock);
  ReadPads(states, Core().pads, Core().padKeys, Core().queue);
}

void HandleEvent(MainLoop& loop, const SDL_Event& event) {
  if (HandlePadEvent(loop.pads, event)) return;
  HandleDisplayEvent(loop.display, event);
  const std::optional<KeyEvent> keyEvent = KeyEventOfSdl(event);
  if (!keyEvent) return;
  const EventKeys keys = KeysOfEvent(*keyEvent, loop.filter);
  if (keys.toggleFullScreen && loop.display.window) ToggleFullScreen(loop.display);
  std::lock_guard guard(Core().lock);
  for (const std::string& key : keys.keys) PushKey(Core().queue, key);
}

// Takes the events SDL has read in, then what the keyboard and pads hold.
void HandleQueuedEvents(MainLoop& loop) {
  // SDL's own reading of gamepads is off (once one is plugged in it would
  // make every wait a look every millisecond): the program reads them
  // here, at the end of every wait, a pad keeping its presses until read.
  if (PadLookDue(loop.wait, !loop.pads.open.empty())) SDL_GameControllerUpdate();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(loop, event);
  }
  PollHeldKeys(loop);
  PollPads(loop);
}

// Shows what changed and rests the beeper once its beep is over.
void Serve(MainLoop& loop) {
  QuietBeeper(loop.beeper);
  if (loop.display.window) PresentDisplayFrame(loop.display, Core());
}

// Sleeps until an event comes or `ms` pass (-1: no limit, but pads are
// looked at).
void WaitForEvents(MainLoop& loop, int ms) {
  if (ms < 0) ms = PadWaitMs(loop.wait, !loop.pads.open.empty());
  if (BeeperSounds(loop.beeper) && (ms < 0 || ms > kBeepCheckMs)) ms = kBeepCheckMs;
  if (const std::optional<SDL_Event> event = WaitForDisplay(loop.wait, ms)) {
    HandleEvent(loop, *event);
  }
  HandleQueuedEvents(loop);
}

// --- The backend -------------------------------------------------------------

void OpenNow() {
  MainLoop& loop = *running;
  if (OpenDisplay(loop.display, loop.startWindowed)) {
    OpenEventWait(loop.wait, loop.display.window, ending.wakeFd);
    return;
  }
  // Nothing could be seen or typed: running on blind would never end.
  std::fprintf(stderr, "quenk: cannot open a window: %s\n", SDL_GetError());
  Shutdown(loop);
  std::_Exit(kNoDisplayStatus);
}

int MsUntil(SteadyClock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// The game pauses after drawing: the drawing is shown at once, and the
// window is served until the pause is over (never sooner). Each round ends
// with the display's events read in, so the game finds every key that came.
void Pause(int32_t ms) {
  MainLoop& loop = *running;
  const auto end = SteadyClock::now() + std::chrono::milliseconds(std::max<int32_t>(ms, 0));
  Serve(loop);
  do {
    const auto now = SteadyClock::now();
    if (end - now <= kQuietLook || AnyKeyHeld(loop)) {
      SleepOffDisplay(loop.wait, std::min(end, now + kQuietLook));
      HandleQueuedEvents(loop);
    } else {
      WaitForEvents(loop, MsUntil(end));
    }
    EndIfSignalled(loop);
    Serve(loop);
  } while (SteadyClock::now() < end);
}

double ClockSeconds() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

bool KeyQueued() {
  std::lock_guard guard(Core().lock);
  return KeysQueued(Core().queue);
}

// A turn that only waits for a key sleeps until one is queued, or until a
// signal ends the program.
void WaitForKey() {
  MainLoop& loop = *running;
  while (!KeyQueued()) {
    WaitForEvents(loop, -1);
    EndIfSignalled(loop);
    Serve(loop);
  }
}

void Beep() {
  QueueBeep(running->beeper);
}

// --- Starting ----------------------------------------------------------------

// Without a display SDL falls back on drivers that show nothing; a game
// nobody can see or play would never end. Asked for by name they are fine.
bool ShowsAnything() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (wanted && std::string_view(wanted).find(driver) != std::string_view::npos) return true;
  if (driver != "offscreen" && driver != "dummy") return true;
  SDL_SetError("no display found (only the \"%s\" video driver works)", driver.data());
  return false;
}

// One line when no display can be used: which one could not be opened, or
// that none is named.
bool InitVideo() {
  const VideoDriverChoice choice = SetUpVideoDriver();
  const bool named = !choice.driver.empty() || SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!named) {
    std::fprintf(stderr, "quenk: cannot use the display: %s\n", kNoDisplayNamed);
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) == 0 && ShowsAnything()) return true;
  if (choice.display.empty()) {
    std::fprintf(stderr, "quenk: cannot use the display: %s\n", SDL_GetError());
  } else {
    std::fprintf(stderr, "quenk: cannot use the display: cannot open %s\n", choice.display.c_str());
  }
  SDL_Quit();
  return false;
}

}  // namespace

int RunWithSdlBackend(int (*program)(), void (*beforeSignalExit)(), bool startWindowed) {
  // Every hint is set before SDL starts a thread of its own (the beeper's,
  // below): SDL2 reads its hints with no lock. The video driver's is set
  // as the video starts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");  // the program reads pads itself
  SetPresenterHints();
  BlockEndingSignals();
#ifdef QUENK_HAS_XKB_GUARD
  KeepXkbGuard();
#endif
  if (!InitVideo()) return kNoDisplayStatus;
  // Without pads (no joystick support, say) the keyboard still plays.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "quenk: no gamepads: %s\n", SDL_GetError());
  }
  static MainLoop loop;
  loop.startWindowed = startWindowed;
  loop.beforeSignalExit = beforeSignalExit;
  running = &loop;
  ending.wakeEvent = SDL_RegisterEvents(1);
  ending.wakeFd = eventfd(0, EFD_CLOEXEC);
  OpenEventWait(loop.wait, nullptr, ending.wakeFd);
  TakeSignalsInThreadOfTheirOwn();
  OpenBeeper(loop.beeper);
  UseBackend(Backend{.open = OpenNow,
                     .pause = Pause,
                     .clockSeconds = ClockSeconds,
                     .beep = Beep,
                     .waitForKey = WaitForKey});
  const int status = program();
  // A signal that came as the program ended still ends it so, with nothing
  // left for the callback to keep.
  loop.beforeSignalExit = nullptr;
  EndIfSignalled(loop);
  Shutdown(loop);
  return status;
}
