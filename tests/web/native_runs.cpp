#include "tests/web/native_runs.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>

#include "game/daily_challenge.h"
#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_player.h"
#include "tests/window/screen_loading.h"
#include "tools/screen_decoder.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickPauseMs = 90;

bool Shows(const std::string& text) {
  return ScreenText().find(text) != std::string::npos;
}

RgbImage SurfaceNow() {
  RgbImage image{kSurfaceWidth, kSurfaceHeight, {}};
  {
    std::lock_guard guard(Core().lock);
    for (const auto& row : Core().screen.surface) {
      for (const uint8_t index : row) {
        const Rgb colour = PaletteColour(index);
        image.pixels.push_back((uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) |
                               colour.blue);
      }
    }
  }
  return image;
}

// A screen as the browser's is read: its pixels decoded into cells, so that
// a picture that decodes two ways (a half block in one pair of colours, or
// the other half in the pair swapped) reads the same on both. It replaces
// the headless screen.
std::string DecodedScreenText(const RgbImage& image) {
  int failures = 0;
  LoadDecodedScreen(DecodeScreenAt(image, SurfacePlacement{1, 0, 0}, failures));
  return ScreenText() + ScreenForegrounds() + ScreenBackgrounds();
}

void PrintEnd(const ReplayedGame& game, const std::string& screen) {
  std::cout << "whole " << (game.whole ? 1 : 0) << "\nreason " << game.reason << "\nscore "
            << game.score << "\nstage " << game.stage << "\nticks " << game.ticks << "\nday "
            << game.day << '\n'
            << screen << std::flush;
}

// The menus typed through, stage 1 left to the test player, and stage 2
// quit at its first tick; the second title ends the program.
void PlayOneGame() {
  HeadlessOnPause([titles = 0, onTitle = false, quitting = false](int32_t ms) mutable {
    const bool title = ms == kMenuPollMs && Shows("press space key");
    if (title && !onTitle) HeadlessType(++titles == 1 ? kKeySpace : kKeyEscape);
    onTitle = title;
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("n");
    if (ms != kTickPauseMs) return;
    if (Shows("QUIT? [Y/N]")) {
      HeadlessType("y");
    } else if (GameState.Stage == 1) {
      TestPlayerStep();
    } else if (GameState.Stage == 2 && !quitting) {
      quitting = true;
      HeadlessSetFocus(true);  // every key let go
      HeadlessType(kKeyEscape);
    }
  });
}

}  // namespace

int RecordNatively(const char* path) {
  TempDirectory directory;
  UseHeadlessBackend();
  ReplayedGame game;
  std::string recording;
  RgbImage last;
  RecordEveryGame([&](std::string bytes) {
    recording = std::move(bytes);
    last = SurfaceNow();
    game.whole = true;
    game.score = GameState.Score;
    game.stage = GameState.Stage;
    game.day = DailyChallengeDay();
  });
  PlayOneGame();
  RunProgram();
  RecordEveryGame(nullptr);
  std::ofstream(path, std::ios::binary) << recording;
  PrintEnd(game, DecodedScreenText(last));
  return recording.empty() ? 1 : 0;
}

int ReplayNatively(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  TempDirectory directory;
  UseHeadlessBackend();
  OpenCellScreen();
  SetPlaybackSpeed(0);
  const ReplayedGame game = ReplayGame(bytes, PlaybackLimits{});
  PrintEnd(game, DecodedScreenText(SurfaceNow()));
  return game.whole ? 0 : 1;
}
