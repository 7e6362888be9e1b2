// A run's identity: the game a recording holds, not its bytes. Two
// recordings of the same game (however the clock started, whenever it was
// played, whatever values the game start resets) have the same identity;
// docs/recording_format.md gives the definition.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The SHA-256, in lower-case hex, of the canonical recording (CanonicalGame()
// encoded by EncodeRecording()); nothing, with a one-line reason, when the
// bytes are not a recording whose game could be played.
std::optional<std::string> RunIdentity(std::string_view recording, std::string& reason);
