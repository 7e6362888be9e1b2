// The daily challenge: games whose stages are the same for every player on
// a UTC day. Stage n of the day's challenge seeds the random source with
// DailyStageSeed(day, n) as it is set up, so its letters, stars and trucks
// do not depend on what happened in earlier stages. The ordinary game is
// untouched: it seeds once from the clock as the program starts.
//
// The day's best daily score is kept apart (platform/saves/daily_file.h);
// while a daily challenge runs, the status line's best score is the day's.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// "YYYY-MM-DD" of a moment, in UTC.
std::string UtcDay(std::time_t moment);

// Days since 1970-01-01 of a "YYYY-MM-DD" day; false when it is not one.
bool DayNumber(std::string_view day, int64_t& number);

// The seed of a stage (1-99) of a day's challenge: the day's number times
// 1000 plus the stage, as a double.
double DailyStageSeed(int64_t dayNumber, int32_t stage);

// From now on every game is the challenge of `day` ("" for the ordinary
// game); loads the day's best score into the status line's best score.
void StartDailyChallenge(const std::string& day);
const std::string& DailyChallengeDay();

// Called as a stage is set up: seeds a daily challenge's stage.
void SeedDailyStage(int32_t stage);
