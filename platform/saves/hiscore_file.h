// The best score, kept in "hiscore.txt" in the working directory.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kHiScoreFileName = "hiscore.txt";
inline constexpr int32_t kDefaultHiScore = 1000;

// The score hiscore.txt holds; 1000 when it holds none, and then written
// there unless a file that cannot be read is in its place.
int32_t LoadStoredHiScore();

// Never lowers the score the file holds at that moment; an equal one is
// written again. 0 when the file holds the score (or a better one), else the
// errno value that says why it is not kept.
int SaveHiScore(int32_t value);

// The head of hiscore.txt as the game reads it, under a shared lock: a save
// rewriting it in place is let finish first. Empty when it cannot be read.
std::string ReadStoredHiScore();

// The whole file for a score: "hi-score", CR LF, the score (a blank in front
// unless negative), CR LF.
std::string HiScoreFileBytes(int32_t value);
