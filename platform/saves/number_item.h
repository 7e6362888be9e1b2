// A whole-number item of the hi-score file.
#pragma once

#include <cstdint>
#include <string_view>

// A whole-number item as text, converted; values outside 32 bits saturate.
int32_t ConvertNumberItem(std::string_view item);
