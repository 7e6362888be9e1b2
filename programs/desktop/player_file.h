// player.txt in the data folder: the player line, kept for the player alone
// (mode 0600) and saved as the best score is, whole or not at all. Only a
// regular file of the player's own with no other names is read or written:
// a symbolic link, anything else or a file of another user is refused.
#pragma once

#include <string>

#include "programs/desktop/player_line.h"

inline constexpr const char* kPlayerFileName = "player.txt";
// Where a line that a newly claimed name replaces goes, so no secret is lost.
inline constexpr const char* kFormerPlayerFileName = "player.txt.old";

enum class PlayerFileState {
  None,       // no file
  Kept,       // `line` holds it
  Malformed,  // a file that holds no player line
  Refused,    // not read: `reason` says why
};

struct PlayerFile {
  PlayerFileState state = PlayerFileState::None;
  PlayerLine line;
  std::string reason;
};

PlayerFile ReadPlayerFile(const std::string& folder, const char* fileName = kPlayerFileName);

// Saves the line and "\n" in `folder`; false with a one-line reason when not.
bool KeepPlayerFile(const std::string& folder, const PlayerLine& line, std::string& reason,
                    const char* fileName = kPlayerFileName);
