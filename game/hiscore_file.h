// The best score, kept in "hiscore.txt" in the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void LoadHiScore();
// Never lowers the score the file holds at that moment; an equal one is
// written again. 0 when the file holds the score (or a better one), else the
// errno value that says why it is not kept.
int SaveHiScore(int32_t value);

// Saves a best score reached in a game (a daily challenge's in its own
// file); when it cannot be kept, tells the report set here (the program's,
// which names the file and the reason).
void KeepBestScore(int32_t value);
void SetScoreNotKeptReport(void (*report)(const char* file, int error));

// Saves the score of the game being played when it is the best score and
// above the one stored; for a program ended by a signal, once the game's
// thread has stopped.
void SaveRunningBestScore();

// The head of hiscore.txt as the game reads it, under a shared lock: a save
// rewriting it in place is let finish first. Empty when it cannot be read.
std::string ReadStoredHiScore();

// The head of a file just opened, from its start: as much as the two items can
// use, so a huge or endless file is never read whole. Empty when unreadable.
std::string ReadHiScoreHead(int fd);

// How a save makes its bytes durable: fsync, unless a test stands in a slow
// disk (null puts fsync back).
void UseHiScoreSync(int (*sync)(int fd));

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
