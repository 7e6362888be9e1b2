// The two items of the hi-score file, read back from its bytes.
#pragma once

#include <cstdint>
#include <string_view>

// The score read back from a file's bytes: a text item, which is dropped, then
// a whole-number item.
int32_t ReadHiScoreItems(std::string_view content);
