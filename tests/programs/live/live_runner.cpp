// Both ends of a live game without a display, for the end-to-end test: the
// program played by the test player and sent as quenk --stream sends it, and
// a watcher that follows it as quenk --watch does. Each writes the screen
// the game ended on (glyphs, then foregrounds and backgrounds) to a file.
//
//   live_runner play URL NAME RECORDING SCREEN   one game, stages 1 and 2
//   live_runner watch URL SCREEN                 URL as play prints it
#include <unistd.h>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "game/flow.h"
#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/recording/stream_pieces.h"
#include "platform/screen_text.h"
#include "programs/desktop/live_reader.h"
#include "programs/desktop/live_sender.h"
#include "programs/desktop/live_watch.h"
#include "tests/support/test_player.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;
constexpr int32_t kLastStage = 3;  // the player quits when it gets there
// The player plays this many times faster than real time, so that a game of
// two stages takes seconds, and a watcher at real speed falls behind and
// catches up.
constexpr int kFaster = 8;

std::string Screen() {
  return ScreenText() + ScreenForegrounds() + ScreenBackgrounds();
}

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

bool Save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

void Print(const CommandResult& said) {
  std::fputs(said.output.c_str(), stdout);
  std::fputs(said.errors.c_str(), stdout);
  std::fflush(stdout);
}

// One game, then leave from the title: the test player clears stages until
// kLastStage, then quits.
void PlayOneGame(int32_t ms) {
  static int titles = 0;
  static bool onTitle = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms / kFaster));
  const bool title = ms == kMenuPollMs && Shows("press space key");
  if (title && !onTitle) HeadlessType(++titles == 1 ? kKeySpace : kKeyEscape);
  onTitle = title;
  if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
  if (ms != kTickMs) return;
  if (GameState.Stage < kLastStage) return TestPlayerStep();
  if (Shows("QUIT? [Y/N]")) return HeadlessType("y");
  if (GameState.QuitConfirmed == 0) HeadlessType(kKeyEscape);
}

int Play(const std::string& url, const std::string& name, const std::string& recordingPath,
         const std::string& screenPath) {
  UseHeadlessBackend(4321.125);
  HeadlessOnPause(PlayOneGame);
  std::optional<std::string> recording;
  std::string screen;
  RecordEveryGame([&](std::string bytes) {
    recording = std::move(bytes);
    screen = Screen();
    std::printf("played: screen %08" PRIx32 "\n", ScreenFingerprint());
  });
  char* folder = getcwd(nullptr, 0);
  {
    LiveSender sender(
        LiveOrder{url, name, folder},
        LiveHttp{PostOverHttp, [](const std::string& at) { return GetOverHttp(at, {}); }}, Print);
    StreamEveryGame(PiecesFor(sender));
    RunProgram();
    StreamEveryGame({});
  }
  std::free(folder);
  return recording && Save(recordingPath, *recording) && Save(screenPath, screen) ? 0 : 1;
}

// As quenk --watch, at real speed: the headless pauses take their time.
int Watch(const std::string& url, const std::string& screenPath) {
  std::string events, reason;
  if (!LiveEventsUrl(url, events, reason)) {
    std::fprintf(stderr, "live_runner: %s\n", reason.c_str());
    return 1;
  }
  UseHeadlessBackend();
  HeadlessOnPause([](int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  LiveFeed feed;
  const LiveReader reader(events, feed);
  const ReplayedGame replayed = WatchLiveGame(feed);
  if (!replayed.whole) {
    std::fprintf(stderr, "live_runner: %s\n", replayed.reason.c_str());
    return 1;
  }
  std::printf("the game ended: score %d, stage %d, ticks %" PRId64 ", screen %08" PRIx32 "\n",
              replayed.score, replayed.stage, replayed.ticks, ScreenFingerprint());
  return Save(screenPath, Screen()) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "play" && argc == 6) return Play(argv[2], argv[3], argv[4], argv[5]);
  if (mode == "watch" && argc == 4) return Watch(argv[2], argv[3]);
  std::fprintf(stderr, "usage: live_runner play URL NAME RECORDING SCREEN | watch URL SCREEN\n");
  return 2;
}
