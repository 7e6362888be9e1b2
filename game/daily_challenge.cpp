/*
 * Derives random seeds from a calendar day, so that a stage of a daily challenge gets the same
 * seed whenever that day is played. StartDailyChallenge must come before SeedDailyStage, which
 * uses the day number it stored. An empty stored day means no challenge, and seeding then does
 * nothing.
 */
#include "game/daily_challenge.h"

#include <iterator>

#include "platform/platform.h"

namespace {

// Stages below 1000 keep clear of the next day's seeds: day 20000, stage 5 gives 20000005.
constexpr int64_t kSeedDayFactor = 1000;
constexpr size_t kDayLength = 10;  // YYYY-MM-DD

std::string challengeDay;
int64_t challengeDayNumber = 0;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years run from March here, which puts the leap day last: 1970-01-01 counts as day 306 of 1969.
  year -= month <= 2;
  // Division truncates toward zero, so year -1 (January of year 0) needs the shift to land in era
  // -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t DaysInMonth(int64_t year, int64_t month) {
  constexpr int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Digits(std::string_view text, int64_t& value) {
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string UtcDay(std::time_t moment) {
  std::tm parts{};
  gmtime_r(&moment, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

bool DayNumber(std::string_view day, int64_t& number) {
  int64_t year = 0;
  int64_t month = 0;
  int64_t date = 0;
  // The month's range is tested before DaysInMonth, which indexes its table with it.
  if (day.size() != kDayLength || day[4] != '-' || day[7] != '-' ||
      !Digits(day.substr(0, 4), year) || !Digits(day.substr(5, 2), month) ||
      !Digits(day.substr(8, 2), date) || month < 1 || month > 12 || date < 1 ||
      date > DaysInMonth(year, month)) {
    return false;
  }
  number = DaysFromCivil(year, month, date);
  return true;
}

double DailyStageSeed(int64_t dayNumber, int32_t stage) {
  return static_cast<double>(dayNumber * kSeedDayFactor + stage);
}

void StartDailyChallenge(const std::string& day) {
  int64_t number = 0;
  // A malformed day is stored as empty, which turns the challenge off.
  challengeDay = DayNumber(day, number) ? day : std::string();
  challengeDayNumber = number;
}

const std::string& DailyChallengeDay() {
  return challengeDay;
}

void SeedDailyStage(int32_t stage) {
  if (!challengeDay.empty()) SeedRandom(DailyStageSeed(challengeDayNumber, stage));
}
