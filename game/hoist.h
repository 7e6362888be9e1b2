// The hoist: runs under the rail, lowers its claw, grips, releases, delivers.
#pragma once

#include <cstdint>

void ResetHoist();
void ChooseHoistAction();
void ApplyHoistAction();
void DrawHoist(int32_t column, int32_t row, int32_t prevColumn, int32_t prevRow, int32_t holding,
               int32_t heldGlyph);
