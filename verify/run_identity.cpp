/*
 * Decodes a recording, reduces it to its canonical game and hashes that game's re-encoding, not
 * the bytes passed in.
 */
#include "verify/run_identity.h"

#include "game/game_recording.h"
#include "verify/sha256_hex.h"

std::optional<std::string> RunIdentity(std::string_view recording, std::string& reason) {
  Recording decoded;
  if (!DecodeRecording(recording, decoded, reason) || !CanonicalGame(decoded, reason)) {
    return std::nullopt;
  }
  return Sha256Hex(EncodeRecording(decoded));
}
