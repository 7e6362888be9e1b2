/*
 * Converts between day texts and seconds, both ways through the C++20 calendar types, so month
 * lengths and leap years come from the library.
 */
#include "server/calendar_day.h"

#include <chrono>
#include <cstdio>

namespace {
constexpr int64_t kSecondsPerDay = 86400;
}

std::optional<int64_t> DayStart(std::string_view day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  int numbers[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int part = 0; part < 3; ++part) {
    for (size_t i = starts[part]; i < starts[part] + lengths[part]; ++i) {
      if (day[i] < '0' || day[i] > '9') return std::nullopt;
      numbers[part] = numbers[part] * 10 + (day[i] - '0');
    }
  }
  const std::chrono::year_month_day date{
      std::chrono::year(numbers[0]), std::chrono::month(numbers[1]), std::chrono::day(numbers[2])};
  // Digits in the right places can still name no day: 2023-02-30 passes the loop and is dropped
  // here.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count() * kSecondsPerDay;
}

std::string DayOf(int64_t seconds) {
  // Integer division rounds toward zero, so negative moments are shifted to round down: -1 becomes
  // -86400 / 86400 = -1, the last day of 1969, not day 0.
  const auto days = std::chrono::sys_days(std::chrono::days(
      seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay));
  const std::chrono::year_month_day date(days);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}
