// The status lines: the score, the best score, the clock and the bonus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void DrawStatusLines(int32_t showBonus);

// A number of fixed width: `pad` put in front of the value's decimal text and
// the rightmost `width` characters kept, so a longer value shows its last
// digits.
std::string FixedWidthNumber(int32_t value, std::string_view pad, size_t width);

inline constexpr int32_t kStatusColour = 15;
