/*
 * Builds a colour from the bits of its index, which is first wrapped into 0 to 15.
 */
#include "platform/palette.h"

namespace {

constexpr uint8_t kFull = 170;
constexpr uint8_t kBright = 85;
constexpr int kBrown = 6;

}  // namespace

Rgb PaletteColour(int index) {
  const int n = index & (kPaletteColours - 1);
  const uint8_t bright = (n & 8) ? kBright : 0;
  Rgb rgb{static_cast<uint8_t>(((n & 4) ? kFull : 0) + bright),
          static_cast<uint8_t>(((n & 2) ? kFull : 0) + bright),
          static_cast<uint8_t>(((n & 1) ? kFull : 0) + bright)};
  // Without this, colour 6 would be a dark yellow (170, 170, 0).
  if (n == kBrown) rgb.green = kBright;
  return rgb;
}
