// Records the games kept under tests/replays: whole runs of one game played
// by the test player and a few scripted keys, each recording with the
// outcome its playback must give.
//   record_replays DIRECTORY
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/screen_text.h"
#include "tests/support/replay_run.h"
#include "tests/support/test_player.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

// Space on the first title, a key on the instructions, Escape on the next
// title; the rest is left to `play`, called at every stage-tick pause.
std::function<void(int32_t)> Scenario(std::function<void()> play) {
  return [play, titles = 0, onTitle = false](int32_t ms) mutable {
    const bool title = ms == kMenuPollMs && Shows("press space key");
    if (title && !onTitle) HeadlessType(++titles == 1 ? kKeySpace : kKeyEscape);
    onTitle = title;
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
    if (ms == kTickMs) play();
  };
}

// Clears stage 1, then quits in stage 2.
void ClearStageOne() {
  if (GameState.Stage == 1) {
    TestPlayerStep();
  } else if (Shows("QUIT? [Y/N]")) {
    HeadlessType("y");
  } else {
    HeadlessType(kKeyEscape);
  }
}

// Stands still until the clock runs out.
void WaitForTimeOver() {}

// Plays for twenty seconds, asks to quit and says no, then quits.
void PlayThenQuit() {
  const int64_t now = HeadlessNowMs();
  if (now < 20'000) {
    TestPlayerStep();
  } else if (Shows("QUIT? [Y/N]")) {
    HeadlessType(now < 25'000 ? "n" : "Y");
  } else if (now < 20'100 || now > 25'000) {
    HeadlessType(kKeyEscape);
  }
}

struct Scripted {
  const char* name;
  double clockOrigin;
  void (*play)();
};

constexpr Scripted kScripted[] = {
    {"cleared_stage_1", 81'234.5, ClearStageOne},
    {"time_over", 5'432.25, WaitForTimeOver},
    {"quit", 777.75, PlayThenQuit},
};

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_replays DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  for (const Scripted& scripted : kScripted) {
    const std::vector<RecordedGame> games =
        RecordRun(scripted.clockOrigin, Scenario(scripted.play));
    const std::string base = directory + "/" + scripted.name;
    if (games.size() != 1 || !Write(base + ".qrec", games[0].recording) ||
        !Write(base + ".outcome", FormatOutcome(games[0].outcome))) {
      std::fprintf(stderr, "record_replays: cannot write %s\n", base.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes, score %d\n", scripted.name, games[0].recording.size(),
                games[0].outcome.score);
  }
  return 0;
}
