// Matching a typed key against the keys a screen accepts.
#pragma once

#include <cstdint>
#include <string_view>

// Position (from 1) of a one-character key in `accepted`; 0 for no match. An
// empty key and a two-character key (one without a character) never match.
int32_t KeyChoice(std::string_view key, std::string_view accepted);
