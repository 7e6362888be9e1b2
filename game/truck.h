// The truck: drives in, waits for the letter that is due, drives out.
#pragma once

#include <cstdint>

void ResetTruck();
void LoadTruck(int32_t glyph, int32_t hoistColumn);
void AdvanceTruck();
void DrawTruck(int32_t column, int32_t cargo, int32_t parity);
