// The day's best daily score, kept in "daily.txt", beside "hiscore.txt"
// (which the daily challenge never touches), saved the same safe way.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kDailyFileName = "daily.txt";

// The best score of `day` in daily.txt; 0 when it holds another day or none.
int32_t LoadDailyBest(const std::string& day);
// Keeps `score` as the day's best unless daily.txt holds as much for that
// day; 0, or the error that says why it could not be kept.
int SaveDailyBest(const std::string& day, int32_t score);

// The whole file: the day, CR LF, the score (as hiscore.txt writes it), CR LF.
std::string DailyFileBytes(const std::string& day, int32_t score);
