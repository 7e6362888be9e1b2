#include "server/run_hash.h"

#include "verify/run_identity.h"
#include "verify/sha256_hex.h"

namespace {

constexpr size_t kHexDigits = 64;

}  // namespace

std::string RunHash(std::string_view recording) {
  std::string reason;
  if (auto identity = RunIdentity(recording, reason)) return *identity;
  // Not a game that could be played: the verifier refuses it; its bytes key
  // the look-up meanwhile.
  return Sha256Hex(recording);
}

bool IsRunHash(std::string_view text) {
  if (text.size() != kHexDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
