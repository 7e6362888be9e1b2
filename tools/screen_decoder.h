// Reads the 40 x 30 cells back from a picture of the game's window: the
// surface drawn at a whole scale, centred in a black letterbox. Used by the
// decode_screen tool and by the player that drives the real window.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kUndecoded = -1;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row; higher bits ignored
};

struct SurfacePlacement {
  int scale = 0;
  int left = 0;
  int top = 0;
};

// A cell of one colour reads as a blank with foreground kUndecoded; a cell
// that matches no glyph in the palette's colours has glyph kUndecoded.
struct DecodedCell {
  int glyph = kUndecoded;
  int foreground = kUndecoded;
  int background = kUndecoded;
  bool operator==(const DecodedCell&) const = default;
};

using DecodedScreen = std::vector<std::vector<DecodedCell>>;  // [row - 1][column - 1]

// Decodes the cells at a known placement; `failures` counts the cells that
// did not decode.
DecodedScreen DecodeScreenAt(const RgbImage& image, SurfacePlacement at, int& failures);

// Tries the placements the renderer may choose, largest scale first, and
// keeps the one with the fewest failures in `best`.
DecodedScreen DecodeScreen(const RgbImage& image, SurfacePlacement& best, int& failures);
