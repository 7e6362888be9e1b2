// Fuzzes the reading of "hiscore.txt": any bytes must read without a crash,
// and the first four bytes, taken as a score, must survive a save and a read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadHiScoreItems(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(int32_t)) {
    int32_t score;
    std::memcpy(&score, data, sizeof score);
    if (ReadHiScoreItems(HiScoreFileBytes(score)) != score) std::abort();
  }
  return 0;
}
