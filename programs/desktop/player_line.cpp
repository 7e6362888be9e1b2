/*
 * Parses and prints the player line. ParsePlayerLine strips one line end, splits at a fixed
 * position and checks both halves; PlayerLineText joins them again without a line end.
 */
#include "programs/desktop/player_line.h"

#include <algorithm>

namespace {

bool IsTokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Control bytes would break the line or the terminal it is shown in.
bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

std::string_view WithoutLineEnd(std::string_view text) {
  // Tested before the bare "\n", which would leave a "\r" that ParsePlayerLine refuses as a
  // control byte.
  if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
  if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
  return text;
}

}  // namespace

bool IsPlayerToken(std::string_view token) {
  return token.size() == kPlayerTokenLength && std::ranges::all_of(token, IsTokenCharacter);
}

std::optional<PlayerLine> ParsePlayerLine(std::string_view text) {
  text = WithoutLineEnd(text);
  // The size test makes index 43 valid to read. The split is by position, so the name may itself
  // hold spaces.
  if (text.size() <= kPlayerTokenLength || text[kPlayerTokenLength] != ' ') return std::nullopt;
  const std::string_view token = text.substr(0, kPlayerTokenLength);
  const std::string_view name = text.substr(kPlayerTokenLength + 1);
  if (!IsPlayerToken(token) || name.empty() || name.size() > kMaxPlayerNameBytes ||
      std::ranges::any_of(name, IsControlByte)) {
    return std::nullopt;
  }
  return PlayerLine{std::string(token), std::string(name)};
}

std::string PlayerLineText(const PlayerLine& line) {
  return line.token + " " + line.name;
}
