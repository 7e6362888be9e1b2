/*
 * Draws secrets as random base64url text and checks one later by hashing it again and comparing
 * the hex digests.
 */
#include "server/player_secret.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>

#include "verify/sha256_hex.h"

namespace {

constexpr int kSecretBytes = 32;

std::string Base64Url(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < size; ++i) {
    bits = (bits << 8) | bytes[i];
    // Fewer than 6 bits stay held between bytes, so older ones may shift off the top: 32 bytes
    // give 42 digits here and leave 4 bits for a last one.
    for (held += 8; held >= 6; held -= 6) text += kDigits[(bits >> (held - 6)) & 63];
  }
  if (held > 0) text += kDigits[(bits << (6 - held)) & 63];
  return text;
}

}  // namespace

std::string NewPlayerSecret() {
  unsigned char bytes[kSecretBytes];
  if (RAND_bytes(bytes, kSecretBytes) != 1) throw std::runtime_error("no random bytes");
  return Base64Url(bytes, kSecretBytes);
}

std::string PlayerSecretHash(std::string_view secret) {
  return Sha256Hex(secret);
}

bool SecretMatches(std::string_view secret, std::string_view hash) {
  const std::string mine = PlayerSecretHash(secret);
  // CRYPTO_memcmp reads the same length from both sides, so the sizes must match first.
  return mine.size() == hash.size() && CRYPTO_memcmp(mine.data(), hash.data(), mine.size()) == 0;
}
