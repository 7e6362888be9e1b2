// The 256 glyphs of the 8 x 8 code-page-437 font, rasterised at build time.
// Row y of glyph g is kGlyphRows[g][y]; bit 7 is the leftmost pixel.
#pragma once

#include <cstdint>

inline constexpr int kGlyphSize = 8;

extern const uint8_t kGlyphRows[256][kGlyphSize];
