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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/code_page_437.h"
#include "platform/glyphs.h"
#include "platform/palette.h"

namespace {

constexpr int kUnknown = -1;
constexpr char kHexDigits[] = "0123456789abcdef";

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

struct Placement {
  int scale = 0;
  int left = 0;
  int top = 0;
};

struct DecodedCell {
  int glyph = kUnknown;
  int foreground = kUnknown;
  int background = kUnknown;
};

using Screen = std::vector<std::vector<DecodedCell>>;

// Where two glyphs look alike (one the other's inverse), the likelier wins:
// the blank, then printable characters, then the rest.
int Rank(int glyph) {
  if (glyph == ' ') return 0;
  return glyph > ' ' && glyph <= '~' ? 1 : 2;
}

// Pixel patterns of the glyphs, bit 8y + x for pixel (x, y); where two
// glyphs look alike the more likely one wins: blank, printable, the rest.
std::unordered_map<uint64_t, int> MakeGlyphIndex() {
  std::vector<int> order{' '};
  for (int glyph = '!'; glyph <= '~'; ++glyph) order.push_back(glyph);
  for (int glyph = 1; glyph < ' '; ++glyph) order.push_back(glyph);
  for (int glyph = 127; glyph < 256; ++glyph) order.push_back(glyph);
  std::unordered_map<uint64_t, int> index;
  for (const int glyph : order) {
    uint64_t pattern = 0;
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        if (kGlyphRows[glyph][y] & (0x80 >> x)) pattern |= uint64_t{1} << (8 * y + x);
      }
    }
    index.emplace(pattern, glyph);
  }
  return index;
}

int PaletteIndexAt(const Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kUnknown;
  const uint8_t* pixel = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
  for (int index = 0; index < kPaletteColours; ++index) {
    const Rgb colour = PaletteColour(index);
    if (pixel[0] == colour.red && pixel[1] == colour.green && pixel[2] == colour.blue) {
      return index;
    }
  }
  return kUnknown;
}

// Each surface pixel is read at the middle of its square on the image.
int SurfacePixel(const Image& image, Placement at, int x, int y) {
  return PaletteIndexAt(image, at.left + x * at.scale + at.scale / 2,
                        at.top + y * at.scale + at.scale / 2);
}

DecodedCell DecodeCell(const Image& image, Placement at, int row, int column,
                       const std::unordered_map<uint64_t, int>& glyphs) {
  int colours[2] = {kUnknown, kUnknown};
  uint64_t firstColourPattern = 0;
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      const int colour = SurfacePixel(image, at, column * kGlyphSize + x, row * kGlyphSize + y);
      if (colour == kUnknown) return {};
      if (colours[0] == kUnknown) colours[0] = colour;
      if (colour == colours[0]) {
        firstColourPattern |= uint64_t{1} << (8 * y + x);
      } else if (colours[1] == kUnknown || colour == colours[1]) {
        colours[1] = colour;
      } else {
        return {};  // three colours in one cell
      }
    }
  }
  if (colours[1] == kUnknown) return {' ', kUnknown, colours[0]};
  const auto asForeground = glyphs.find(firstColourPattern);
  const auto asBackground = glyphs.find(~firstColourPattern);
  const bool foregroundFits = asForeground != glyphs.end();
  const bool backgroundFits = asBackground != glyphs.end();
  if (foregroundFits &&
      (!backgroundFits || Rank(asForeground->second) <= Rank(asBackground->second))) {
    return {asForeground->second, colours[0], colours[1]};
  }
  if (backgroundFits) return {asBackground->second, colours[1], colours[0]};
  return {};
}

Screen Decode(const Image& image, Placement at, int& failures) {
  static const std::unordered_map<uint64_t, int> glyphs = MakeGlyphIndex();
  Screen screen(kRows, std::vector<DecodedCell>(kColumns));
  failures = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      screen[row][column] = DecodeCell(image, at, row, column, glyphs);
      if (screen[row][column].glyph == kUnknown) ++failures;
    }
  }
  return screen;
}

// The renderer centres the surface either in whole pixels or in whole
// surface pixels; both are tried, largest scale first.
Screen DecodeBestPlacement(const Image& image, Placement& best, int& failures) {
  Screen bestScreen;
  failures = kRows * kColumns + 1;
  const int largest = std::min(image.width / kSurfaceWidth, image.height / kSurfaceHeight);
  for (int scale = largest; scale >= 1 && failures > 0; --scale) {
    const Placement candidates[] = {{scale, (image.width - kSurfaceWidth * scale) / 2,
                                     (image.height - kSurfaceHeight * scale) / 2},
                                    {scale, scale * ((image.width / scale - kSurfaceWidth) / 2),
                                     scale * ((image.height / scale - kSurfaceHeight) / 2)}};
    for (const Placement& at : candidates) {
      int atFailures = 0;
      Screen screen = Decode(image, at, atFailures);
      if (atFailures < failures) {
        failures = atFailures;
        best = at;
        bestScreen = std::move(screen);
      }
    }
  }
  return bestScreen;
}

void Print(const Screen& screen) {
  for (const auto& row : screen) {
    std::string line;
    for (const DecodedCell& cell : row) {
      if (cell.glyph == kUnknown) {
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
        std::putchar(colour == kUnknown ? (cell.glyph == kUnknown ? '?' : '.')
                                        : kHexDigits[colour]);
      }
      std::putchar('\n');
    }
  }
}

bool ReadImage(const char* path, Image& image) {
  std::ifstream file(path, std::ios::binary);
  image.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return image.width > 0 && image.height > 0 &&
         image.rgb.size() == static_cast<size_t>(image.width) * image.height * 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: decode_screen IMAGE.rgb WIDTH HEIGHT\n");
    return 1;
  }
  Image image;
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
  Placement at;
  int failures = 0;
  const Screen screen = DecodeBestPlacement(image, at, failures);
  Print(screen);
  std::fprintf(stderr, "decode_screen: scale %d, offset %d,%d, %d cells not decoded\n", at.scale,
               at.left, at.top, failures);
  return failures == 0 ? 0 : 2;
}
