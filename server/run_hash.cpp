#include "server/run_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "verify/run_identity.h"

namespace {

constexpr size_t kHexDigits = 64;

std::string BytesHash(std::string_view recording) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(recording.data(), recording.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::string RunHash(std::string_view recording) {
  std::string reason;
  if (auto identity = RunIdentity(recording, reason)) return *identity;
  // Not a game that could be played: the verifier refuses it; its bytes key
  // the look-up meanwhile.
  return BytesHash(recording);
}

bool IsRunHash(std::string_view text) {
  if (text.size() != kHexDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
