// The player line that carries a claimed name from machine to machine:
// the secret the server answered when the name was claimed, one space,
// then the name exactly as claimed ("TOKEN NAME").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// 32 random bytes in base64url without padding.
inline constexpr size_t kPlayerTokenLength = 43;
// Far more than any name the server takes: a bound on what is read, not a
// rule about names (the server keeps those).
inline constexpr size_t kMaxPlayerNameBytes = 256;

struct PlayerLine {
  std::string token;
  std::string name;
};

// True for a token as the server hands them out.
bool IsPlayerToken(std::string_view token);

// The line's parts, or nothing when it is not a player line: a malformed
// token, no name, a name holding control characters or longer than
// kMaxPlayerNameBytes. One line end ("\n" or "\r\n"), as copying may bring,
// is allowed.
std::optional<PlayerLine> ParsePlayerLine(std::string_view text);

// The line as kept and shown, without its line end.
std::string PlayerLineText(const PlayerLine& line);
