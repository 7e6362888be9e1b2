// The best score, kept in "hiscore.txt" in the working directory.
#pragma once

#include <cstdint>

void LoadHiScore();
void SaveHiScore(int32_t value);
