// The 16 CGA colours the screen is painted in.
#pragma once

#include <cstdint>

inline constexpr int kPaletteColours = 16;

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Colour n: blue, green and red at 170 for bits 0, 1 and 2, plus 85 on
// every component for bit 3; colour 6 is brown (green 85, not 170).
Rgb PaletteColour(int index);
