// A player's secret: what proves that a run under a claimed name comes from
// the player who claimed it. The server hands it out once, when the name is
// claimed, and keeps only its SHA-256.
#pragma once

#include <string>
#include <string_view>

// 32 random bytes from the system's CSPRNG in base64url without padding
// (43 characters of [A-Za-z0-9_-]).
std::string NewPlayerSecret();

// What the server keeps of a secret: its SHA-256, in lower-case hex.
std::string PlayerSecretHash(std::string_view secret);

// True when `secret` is the one whose hash is `hash` (in constant time).
bool SecretMatches(std::string_view secret, std::string_view hash);
