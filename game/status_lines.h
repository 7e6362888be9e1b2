// The status lines, the stage-clear tally and the time-over banner.
#pragma once

#include <cstdint>
#include <string>

void DrawStatusLines(int32_t showBonus);
void TallyStageClear();
void ShowTimeOver();
