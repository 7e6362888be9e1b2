// The colours the menu screens (the title, the instructions, the quit
// dialog) are drawn in.
#pragma once

#include <cstdint>

// The menu screens are drawn on this background, in this foreground.
inline constexpr int32_t kMenuBackground = 9;
inline constexpr int32_t kMenuForeground = 15;
