// The test player and the screen decoder for the browser tests: the Node test
// reads the page's canvas back as pixels and sends them here; this decodes
// them into cells with the window tests' decoder, loads them into the
// headless screen where the test player reads them, and answers which keys
// the player holds and what the screen shows.
//
// On standard input, for each look: a line "look MS" (MS the length of the
// pause the game has just begun, or 0 to only read the screen), then the
// canvas's 320 x 240 RGBA bytes. On standard output, for each look:
//   held UP DOWN LEFT RIGHT SPACE   (0 or 1 each; at a pause of 90 ms only)
//   failures N                      (cells that did not decode)
// then the screen as 30 lines of text, 30 lines of foregrounds and 30 of
// backgrounds (platform/screen_text.h).
//
// With --record or --replay it makes or replays a recording natively instead
// (tests/web/native_runs.h).
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_screen.h"
#include "platform/headless/headless.h"
#include "platform/screen_text.h"
#include "tests/support/test_player.h"
#include "tests/web/native_runs.h"
#include "tests/window/screen_loading.h"
#include "tools/screen_decoder.h"

namespace {

constexpr int kRgbaBytes = 4;
// The test player moves only at the stage tick's pause (and the quit
// dialog's, which has the same length); at every other pause it lets go.
constexpr int kTickPauseMs = 90;
constexpr std::array<int, 5> kPlayerScanCodes = {72, 80, 75, 77, 57};

bool ReadCanvas(RgbImage& image) {
  static std::vector<uint8_t> rgba(kSurfaceWidth * kSurfaceHeight * kRgbaBytes);
  if (!std::cin.read(reinterpret_cast<char*>(rgba.data()),
                     static_cast<std::streamsize>(rgba.size())))
    return false;
  image.width = kSurfaceWidth;
  image.height = kSurfaceHeight;
  image.pixels.resize(static_cast<size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = &rgba[i * kRgbaBytes];
    image.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return true;
}

void Answer(int failures) {
  std::string held = "held";
  {
    std::lock_guard guard(Core().lock);
    for (const int code : kPlayerScanCodes) held += KeyHeld(Core().keys, code) ? " 1" : " 0";
  }
  std::cout << held << "\nfailures " << failures << '\n'
            << ScreenText() << ScreenForegrounds() << ScreenBackgrounds() << std::flush;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::string_view(argv[1]) == "--record") return RecordNatively(argv[2]);
  if (argc == 3 && std::string_view(argv[1]) == "--replay") return ReplayNatively(argv[2]);
  UseHeadlessBackend();
  std::string command;
  int pauseMs = 0;
  RgbImage image;
  while (std::cin >> command >> pauseMs && command == "look") {
    std::cin.ignore(1);  // the line end
    if (!ReadCanvas(image)) return 1;
    int failures = 0;
    const DecodedScreen screen = DecodeScreenAt(image, SurfacePlacement{1, 0, 0}, failures);
    LoadDecodedScreen(screen);
    if (pauseMs == kTickPauseMs) {
      TestPlayerStep();
    } else if (pauseMs > 0) {
      HeadlessSetFocus(true);  // clears the key table: every key let go
    }
    Answer(failures);
  }
  return 0;
}
