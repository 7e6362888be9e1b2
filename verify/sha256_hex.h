// SHA-256 in lower-case hex: a run's identity, a player secret's stored form.
#pragma once

#include <string>
#include <string_view>

// Throws std::runtime_error if the digest cannot be made.
std::string Sha256Hex(std::string_view bytes);
