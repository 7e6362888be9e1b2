// The best score, kept in "hiscore.txt" in the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void LoadHiScore();
// 0 when the score is on disk, else the errno value that says why it is not.
int SaveHiScore(int32_t value);

// Saves a best score reached in a game; when it cannot be kept, tells the
// report set here (the program's, which names the file and the reason).
void KeepBestScore(int32_t value);
void SetScoreNotKeptReport(void (*report)(int error));

// Saves the score of the game being played when it is the best score and
// above the one stored; for a program ended by a signal, once the game's
// thread has stopped.
void SaveRunningBestScore();

// The whole file for a score: "hi-score", CR LF, the score (a blank in front
// unless negative), CR LF.
std::string HiScoreFileBytes(int32_t value);

// The score read back from a file's bytes: a text item, which is dropped, then
// a whole-number item.
int32_t ReadHiScoreItems(std::string_view content);

// A whole-number item as text, converted; values outside 32 bits saturate.
int32_t ConvertNumberItem(std::string_view item);

inline constexpr const char* kHiScoreFileName = "hiscore.txt";
inline constexpr int32_t kDefaultHiScore = 1000;
