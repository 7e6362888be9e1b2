// The status lines, the stage-clear tally and the time-over banner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void DrawStatusLines(int32_t showBonus);
void TallyStageClear();
void ShowTimeOver();

// A number of fixed width: `pad` put in front of the value's decimal text and
// the rightmost `width` characters kept, so a longer value shows its last
// digits.
std::string FixedWidthNumber(int32_t value, std::string_view pad, size_t width);

inline constexpr int32_t kStatusColour = 15;
