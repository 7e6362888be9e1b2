// Small drawing helpers the screens share.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kScreenColumns = 40;
inline constexpr int32_t kScreenRows = 30;

// `count` copies of one glyph, as a text to output.
std::string Repeated(int32_t glyph, int32_t count);

// Writes a blank into every cell from (1, 1) in the current colours: the
// only way a screen is cleared. The last blank leaves a scroll pending,
// which the next MoveCursor cancels.
void ClearScreen();
