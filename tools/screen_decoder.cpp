#include "tools/screen_decoder.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/cell_screen.h"
#include "platform/glyphs.h"
#include "platform/palette.h"

namespace {

// Where two glyphs look alike (one the other's inverse), the likelier wins:
// the blank, then printable characters, then the rest.
int Rank(int glyph) {
  if (glyph == ' ') return 0;
  return glyph > ' ' && glyph <= '~' ? 1 : 2;
}

// Pixel patterns of the glyphs, bit 8y + x for pixel (x, y); of glyphs with
// the same pattern the first in this order wins: blank, printable, the rest.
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

uint32_t Packed(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// Most pixels repeat the colour before them, so that one is tried first.
int PaletteIndexAt(const RgbImage& image, int x, int y) {
  static const std::array<uint32_t, kPaletteColours> palette = [] {
    std::array<uint32_t, kPaletteColours> packed{};
    for (int index = 0; index < kPaletteColours; ++index) {
      const Rgb colour = PaletteColour(index);
      packed[index] = Packed(colour.red, colour.green, colour.blue);
    }
    return packed;
  }();
  static int last = 0;
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kUndecoded;
  const uint32_t wanted = image.pixels[static_cast<size_t>(y) * image.width + x] & 0xffffff;
  if (palette[last] == wanted) return last;
  for (int index = 0; index < kPaletteColours; ++index) {
    if (palette[index] == wanted) return last = index;
  }
  return kUndecoded;
}

// Each surface pixel is read at the middle of its square on the image.
int SurfacePixel(const RgbImage& image, SurfacePlacement at, int x, int y) {
  return PaletteIndexAt(image, at.left + x * at.scale + at.scale / 2,
                        at.top + y * at.scale + at.scale / 2);
}

DecodedCell DecodeCell(const RgbImage& image, SurfacePlacement at, int row, int column,
                       const std::unordered_map<uint64_t, int>& glyphs) {
  int colours[2] = {kUndecoded, kUndecoded};
  uint64_t firstColourPattern = 0;
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      const int colour = SurfacePixel(image, at, column * kGlyphSize + x, row * kGlyphSize + y);
      if (colour == kUndecoded) return {};
      if (colours[0] == kUndecoded) colours[0] = colour;
      if (colour == colours[0]) {
        firstColourPattern |= uint64_t{1} << (8 * y + x);
      } else if (colours[1] == kUndecoded || colour == colours[1]) {
        colours[1] = colour;
      } else {
        return {};  // three colours in one cell
      }
    }
  }
  if (colours[1] == kUndecoded) return {' ', kUndecoded, colours[0]};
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

}  // namespace

DecodedScreen DecodeScreenAt(const RgbImage& image, SurfacePlacement at, int& failures) {
  static const std::unordered_map<uint64_t, int> glyphs = MakeGlyphIndex();
  DecodedScreen screen(kRows, std::vector<DecodedCell>(kColumns));
  failures = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      screen[row][column] = DecodeCell(image, at, row, column, glyphs);
      if (screen[row][column].glyph == kUndecoded) ++failures;
    }
  }
  return screen;
}

// The renderer centres the surface either in whole pixels or in whole
// surface pixels; both are tried, largest scale first.
DecodedScreen DecodeScreen(const RgbImage& image, SurfacePlacement& best, int& failures) {
  DecodedScreen bestScreen;
  failures = kRows * kColumns + 1;
  const int largest = std::min(image.width / kSurfaceWidth, image.height / kSurfaceHeight);
  for (int scale = largest; scale >= 1 && failures > 0; --scale) {
    const SurfacePlacement candidates[] = {
        {scale, (image.width - kSurfaceWidth * scale) / 2,
         (image.height - kSurfaceHeight * scale) / 2},
        {scale, scale * ((image.width / scale - kSurfaceWidth) / 2),
         scale * ((image.height / scale - kSurfaceHeight) / 2)}};
    for (const SurfacePlacement& at : candidates) {
      if (failures == 0) break;
      int atFailures = 0;
      DecodedScreen screen = DecodeScreenAt(image, at, atFailures);
      if (atFailures < failures) {
        failures = atFailures;
        best = at;
        bestScreen = std::move(screen);
      }
    }
  }
  return bestScreen;
}
