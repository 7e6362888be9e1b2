#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <signal.h>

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
#include "platform/sdl/sdl_key_events.h"
#include "platform/sdl/video_driver.h"
#ifdef QUENK_HAS_XKB_GUARD
#include "platform/sdl/xkb_guard.h"
#endif
#include "platform/sdl/sdl_pads.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// While a beep sounds the main thread also wakes this often, to rest the
// audio device after it; otherwise it sleeps until an event or a wake-up
// (from the game's thread or a signal).
constexpr int kBeepCheckMs = 100;
constexpr int kSignalExitBase = 128;
constexpr int kNoDisplayStatus = 1;
constexpr const char* kNoDisplayNamed =
    "no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)";
// How long a signal's ending waits for the game's thread to reach a pause.
constexpr auto kStopWait = std::chrono::seconds(2);
// How often that wait looks whether a save is still under way.
constexpr auto kSaveLook = std::chrono::milliseconds(20);

// What the game's thread asks of the main thread, which alone calls SDL.
struct Requests {
  std::mutex lock;
  std::condition_variable opened;
  bool openWanted = false;
  bool openDone = false;
  std::atomic<int> beeps{0};
  std::atomic<bool> programEnded{false};
  // A signal's ending stops the game's thread at a pause, so that its
  // state can be read safely from the main thread.
  std::atomic<bool> stopWanted{false};
  bool stopped = false;
  std::condition_variable stopChanged;
  Uint32 wakeEvent = 0;  // an event type of our own that only wakes the main thread
  // Signalled, under the core's lock, when keys are queued or a stop is wanted.
  std::condition_variable keyQueued;
};

Requests requests;
std::atomic<int> caughtSignal{0};

// The main thread's own state.
struct MainLoop {
  Display display;
  Beeper beeper;
  KeyEventFilter filter;
  SdlPads pads;
  bool focused = false;
  bool startWindowed = false;
};

// --- The backend, called on the game's thread ---------------------------------

// SDL_PushEvent may be called from any thread; it ends the main thread's wait.
void WakeMainThread() {
  SDL_Event event{};
  event.type = requests.wakeEvent;
  SDL_PushEvent(&event);
}

void OpenOnMainThread() {
  std::unique_lock guard(requests.lock);
  requests.openWanted = true;
  WakeMainThread();
  requests.opened.wait(guard, [] { return requests.openDone; });
}

// Once asked to stop, the game's thread waits here for the process to end.
void StopIfWanted() {
  if (!requests.stopWanted) return;
  std::unique_lock guard(requests.lock);
  requests.stopped = true;
  requests.stopChanged.notify_all();
  requests.stopChanged.wait(guard, [] { return false; });
}

// The game pauses after drawing: the main thread is woken to show the
// drawing at once, and only then, so an unchanging screen wakes nobody.
void Pause(int32_t ms) {
  bool drawn = false;
  {
    std::lock_guard guard(Core().lock);
    drawn = !Core().screen.changed.Empty();
  }
  if (drawn) WakeMainThread();
  if (ms > 0) std::this_thread::sleep_until(SteadyClock::now() + std::chrono::milliseconds(ms));
  StopIfWanted();
}

double ClockSeconds() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// A turn that only waits for a key sleeps until the main thread queues one,
// or until a signal's ending wants the thread stopped.
void WaitForKey() {
  {
    std::unique_lock guard(Core().lock);
    requests.keyQueued.wait(guard, [] { return KeysQueued(Core().queue) || requests.stopWanted; });
  }
  StopIfWanted();
}

void Beep() {
  requests.beeps.fetch_add(1);
  WakeMainThread();
}

// --- The main thread ---------------------------------------------------------

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kEndingSignals) sigaddset(&signals, signal);
  return signals;
}

// SDL's own handlers would turn Ctrl+C into a quit event, which the game
// ignores; the program ends from the main loop instead. The signals are
// blocked in every thread (threads made later inherit that) and taken by
// one thread of their own, which wakes the main thread: so the main thread
// sleeps without a time limit and still sees them at once.
void BlockEndingSignals() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void TakeSignalsInThreadOfTheirOwn() {
  std::thread([] {
    const sigset_t signals = EndingSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    caughtSignal = signal;
    WakeMainThread();
  }).detach();
}

// True once the game's thread waits at a pause; false when it ended or did
// not get there in time (then its state is not read). A save under way is
// waited for however long its disk takes: a logout allows far more than the
// usual wait before it kills, and a save cut short would lose the score.
bool StopGameThread() {
  {
    std::lock_guard guard(Core().lock);
    requests.stopWanted = true;
  }
  requests.keyQueued.notify_all();
  std::unique_lock guard(requests.lock);
  const auto done = [] { return requests.stopped || requests.programEnded; };
  requests.stopChanged.wait_for(guard, kStopWait, done);
  while (!done() && FileUpdateUnderWay()) requests.stopChanged.wait_for(guard, kSaveLook, done);
  if (!done()) requests.stopChanged.wait_for(guard, kStopWait, done);
  return requests.stopped;
}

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

void Shutdown(MainLoop& loop) {
  CloseSdlPads(loop.pads);
  CloseDisplay(loop.display);
  CloseBeeper(loop.beeper);
  SDL_Quit();
}

void ServeOpenRequest(MainLoop& loop) {
  {
    std::lock_guard guard(requests.lock);
    if (!requests.openWanted || requests.openDone) return;
  }
  if (!OpenDisplay(loop.display, loop.startWindowed)) {
    // Nothing could be seen or typed: running on blind would never end.
    std::fprintf(stderr, "quenk: cannot open a window: %s\n", SDL_GetError());
    Shutdown(loop);
    std::_Exit(kNoDisplayStatus);
  }
  {
    std::lock_guard guard(requests.lock);
    requests.openDone = true;
  }
  requests.opened.notify_all();
}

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

// SDL ignores pads while another window has the focus (its default), so
// what they hold is read whatever the focus.
void PollPads(MainLoop& loop) {
  const std::vector<PadState> states = ReadSdlPads(loop.pads);
  bool queued = false;
  {
    std::lock_guard guard(Core().lock);
    ReadPads(states, Core().pads, Core().padKeys, Core().queue);
    queued = KeysQueued(Core().queue);
  }
  // A press typed a key: a game waiting for one wakes.
  if (queued) requests.keyQueued.notify_all();
}

void HandleEvent(MainLoop& loop, const SDL_Event& event) {
  if (HandlePadEvent(loop.pads, event)) return;
  HandleDisplayEvent(loop.display, event);
  const std::optional<KeyEvent> keyEvent = KeyEventOfSdl(event);
  if (!keyEvent) return;
  const EventKeys keys = KeysOfEvent(*keyEvent, loop.filter);
  if (keys.toggleFullScreen && loop.display.window) ToggleFullScreen(loop.display);
  if (keys.keys.empty()) return;
  {
    std::lock_guard guard(Core().lock);
    for (const std::string& key : keys.keys) PushKey(Core().queue, key);
  }
  requests.keyQueued.notify_all();
}

void Tick(MainLoop& loop) {
  ServeOpenRequest(loop);
  PollHeldKeys(loop);
  PollPads(loop);
  for (int beeps = requests.beeps.exchange(0); beeps > 0; --beeps) QueueBeep(loop.beeper);
  QuietBeeper(loop.beeper);
  if (loop.display.window) PresentDisplayFrame(loop.display, Core());
}

// Ticks after every wake-up: events, the game's thread's wake-ups, or the
// longest wait; sleeps in between.
void RunLoop(MainLoop& loop) {
  while (!requests.programEnded && caughtSignal == 0) {
    Tick(loop);
    SDL_Event event;
    const int waitMs = BeeperSounds(loop.beeper) ? kBeepCheckMs : -1;  // -1: no limit
    if (!SDL_WaitEventTimeout(&event, waitMs)) continue;
    HandleEvent(loop, event);
    // The wait has read in what the display had; taking the rest without
    // asking the display again saves a round of system calls per wake-up.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleEvent(loop, event);
    }
  }
}

}  // namespace

int RunWithSdlBackend(int (*program)(), void (*beforeSignalExit)(), bool startWindowed) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
  requests.wakeEvent = SDL_RegisterEvents(1);
  TakeSignalsInThreadOfTheirOwn();
  OpenBeeper(loop.beeper);
  UseBackend(Backend{.open = OpenOnMainThread,
                     .pause = Pause,
                     .clockSeconds = ClockSeconds,
                     .beep = Beep,
                     .waitForKey = WaitForKey});
  int status = 0;
  std::thread game([program, &status] {
    status = program();
    requests.programEnded = true;
    WakeMainThread();
  });
  RunLoop(loop);
  if (caughtSignal != 0) {
    // Stopped even without a callback: a save under way is finished first.
    if (!requests.programEnded && StopGameThread() && beforeSignalExit) beforeSignalExit();
    Shutdown(loop);
    std::_Exit(kSignalExitBase + caughtSignal);
  }
  game.join();
  Shutdown(loop);
  return status;
}
