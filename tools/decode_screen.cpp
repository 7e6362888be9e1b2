// Reads the 40 x 30 cells back from a screenshot of the game's window, for
// the tests of the real binary.
//   decode_screen IMAGE.rgb WIDTH HEIGHT
// IMAGE.rgb is raw 8-bit RGB, WIDTH x HEIGHT pixels, of the window's inside.
// The surface is found at the largest whole scale that decodes, centred as
// the letterbox leaves it. Prints 30 lines of text (UTF-8, as ScreenText
// gives them), a blank line, 30 lines of foregrounds, a blank line and 30
// lines of backgrounds in hexadecimal. A cell of one colour reads as a blank
// with an unknown foreground, shown "."; a cell that matches no glyph in the
// palette's colours shows "?". Exit status 0 when every cell decoded, 2 when
// some did not, 1 when the image could not be read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/code_page_437.h"
#include "tools/screen_decoder.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void Print(const DecodedScreen& screen) {
  for (const auto& row : screen) {
    std::string line;
    for (const DecodedCell& cell : row) {
      if (cell.glyph == kUndecoded) {
        line += '?';
      } else {
        AppendUtf8(line, cell.glyph == 0 ? U' ' : UnicodeOfGlyph(static_cast<uint8_t>(cell.glyph)));
      }
    }
    std::printf("%s\n", line.c_str());
  }
  for (const bool foreground : {true, false}) {
    std::printf("\n");
    for (const auto& row : screen) {
      for (const DecodedCell& cell : row) {
        const int colour = foreground ? cell.foreground : cell.background;
        std::putchar(colour == kUndecoded ? (cell.glyph == kUndecoded ? '?' : '.')
                                          : kHexDigits[colour]);
      }
      std::putchar('\n');
    }
  }
}

bool ReadImage(const char* path, RgbImage& image) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> rgb{std::istreambuf_iterator<char>(file),
                                 std::istreambuf_iterator<char>()};
  if (image.width <= 0 || image.height <= 0 ||
      rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return false;
  }
  for (size_t at = 0; at < rgb.size(); at += 3) {
    image.pixels.push_back(uint32_t{rgb[at]} << 16 | uint32_t{rgb[at + 1]} << 8 | rgb[at + 2]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: decode_screen IMAGE.rgb WIDTH HEIGHT\n");
    return 1;
  }
  RgbImage image;
  image.width = std::atoi(argv[2]);
  image.height = std::atoi(argv[3]);
  if (!ReadImage(argv[1], image)) {
    std::fprintf(stderr, "decode_screen: %s is not %s x %s RGB\n", argv[1], argv[2], argv[3]);
    return 1;
  }
  if (image.width < kSurfaceWidth || image.height < kSurfaceHeight) {
    std::fprintf(stderr, "decode_screen: the image is smaller than the screen\n");
    return 2;
  }
  SurfacePlacement at;
  int failures = 0;
  const DecodedScreen screen = DecodeScreen(image, at, failures);
  Print(screen);
  std::fprintf(stderr, "decode_screen: scale %d, offset %d,%d, %d cells not decoded\n", at.scale,
               at.left, at.top, failures);
  return failures == 0 ? 0 : 2;
}
