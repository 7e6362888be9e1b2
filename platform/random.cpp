// The random source: the 64-bit Mersenne Twister (std::mt19937_64), whose
// output sequence the C++ standard fixes, so a seed gives the same stages
// with every compiler. Numbers in [0, 1) take the top 53 bits.
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/platform.h"
#include "platform/random_position.h"
#include "platform/waiting_turns.h"

namespace {

std::mt19937_64 generator;
RandomPosition position{std::mt19937_64::default_seed, 0};

}  // namespace

// The seed's bits (std::bit_cast's, spelt out for Emscripten's older library).
void SeedRandom(double seed) {
  NoteWorldRead();
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  generator.seed(bits);
  position = {bits, 0};
}

double RandomUnit() {
  NoteWorldRead();
  constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
  ++position.draws;
  return static_cast<double>(generator() >> 11) * kTwoToMinus53;
}

RandomPosition CurrentRandomPosition() {
  return position;
}

void RestoreRandomPosition(const RandomPosition& restored) {
  generator.seed(restored.seed);
  generator.discard(restored.draws);
  position = restored;
}
