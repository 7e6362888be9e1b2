// Where the random source stands: its seed and the numbers drawn since, so
// that a recorded game can start its playback from the same place.
#pragma once

#include <cstdint>

struct RandomPosition {
  uint64_t seed;   // the generator's seed (a SeedRandom's bits)
  uint64_t draws;  // numbers drawn since
};

RandomPosition CurrentRandomPosition();
void RestoreRandomPosition(const RandomPosition& position);
