/*
 * Finds the key's index and adds one: "N" in "\x1bYN" gives 3.
 */
#include "game/screens/key_choice.h"

int32_t KeyChoice(std::string_view key, std::string_view accepted) {
  if (key.size() != 1) return 0;
  const size_t at = accepted.find(key[0]);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}
