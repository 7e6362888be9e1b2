// The days that name daily challenges: "YYYY-MM-DD", in UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds since 1970 at the start of the day, or nothing for a text that is
// not a real date in that form.
std::optional<int64_t> DayStart(std::string_view day);

// The UTC day holding the moment `seconds` since 1970.
std::string DayOf(int64_t seconds);
