#include "verify/run_identity.h"

#include <openssl/evp.h>

#include "game/game_recording.h"

namespace {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::optional<std::string> RunIdentity(std::string_view recording, std::string& reason) {
  Recording decoded;
  if (!DecodeRecording(recording, decoded, reason) || !CanonicalGame(decoded, reason)) {
    return std::nullopt;
  }
  std::string hex = Sha256Hex(EncodeRecording(decoded));
  if (hex.empty()) {
    reason = "SHA-256 failed";
    return std::nullopt;
  }
  return hex;
}
