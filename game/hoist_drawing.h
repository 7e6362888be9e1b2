// Drawing the hoist at its place, blanking what its last move left.
#pragma once

#include <cstdint>

void DrawHoist(int32_t column, int32_t row, int32_t prevColumn, int32_t prevRow, int32_t holding,
               int32_t heldGlyph);
