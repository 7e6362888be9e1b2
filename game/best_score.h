// The best score the game shows and keeps: hiscore.txt's, or the day's in a
// daily challenge (the files themselves are in platform/saves/).
#pragma once

#include <cstdint>

// Loads the stored best score into the status line's best score.
void LoadHiScore();

// Saves a best score reached in a game (a daily challenge's in its own
// file); when it cannot be kept, tells the report set here (the program's,
// which names the file and the reason).
void KeepBestScore(int32_t value);
void SetScoreNotKeptReport(void (*report)(const char* file, int error));

// Saves the score of the game being played when it is the best score and
// above the one stored; for a program ended by a signal, once the game has
// been stopped at a pause.
void SaveRunningBestScore();
