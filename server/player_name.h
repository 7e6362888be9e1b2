// The names players type for the tables. The page escapes whatever it shows;
// the server also refuses what has no business in a name.
#pragma once

#include <string>
#include <string_view>

inline constexpr size_t kMaxNameCharacters = 24;

// Empty when `name` is acceptable, else why not, in one line.
std::string NameProblem(std::string_view name);
