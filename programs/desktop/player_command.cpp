/*
 * Shows or replaces the player line kept in a folder, turning the outcome into a CommandResult.
 * KeepPlayer parses the text first and writes through ReplacePlayerLine, which reads what is there
 * and copies a different line aside before it overwrites.
 */
#include "programs/desktop/player_command.h"

#include "programs/desktop/player_file.h"

namespace {

std::string FilePath(const std::string& folder) {
  return folder + "/" + kPlayerFileName;
}

}  // namespace

bool ReplacePlayerLine(const std::string& folder, const PlayerLine& line, std::string& reason) {
  const PlayerFile kept = ReadPlayerFile(folder);
  if (kept.state == PlayerFileState::Refused) {
    reason = FilePath(folder) + ": " + kept.reason;
    return false;
  }
  // A kept line equal to the new one is not copied, so keeping the same line twice does not
  // overwrite the former one in player.txt.old.
  const bool other =
      kept.state == PlayerFileState::Kept && PlayerLineText(kept.line) != PlayerLineText(line);
  // The copy comes first: if it fails, the function returns with player.txt untouched and the old
  // secret still there.
  if (other && !KeepPlayerFile(folder, kept.line, reason, kFormerPlayerFileName)) {
    reason =
        "cannot keep the former line in " + folder + "/" + kFormerPlayerFileName + ": " + reason;
    return false;
  }
  if (!KeepPlayerFile(folder, line, reason)) {
    reason = "cannot keep the player line in " + FilePath(folder) + ": " + reason;
    return false;
  }
  return true;
}

CommandResult ShowPlayer(const std::string& folder) {
  const PlayerFile kept = ReadPlayerFile(folder);
  switch (kept.state) {
    case PlayerFileState::Kept:
      return {0, PlayerLineText(kept.line) + "\n", ""};
    case PlayerFileState::None:
      return Failed("no player line in " + FilePath(folder) +
                    ": the first run sent under a name claims it");
    // Malformed and Refused both carry a reason.
    default:
      return Failed(FilePath(folder) + ": " + kept.reason);
  }
}

CommandResult KeepPlayer(const std::string& folder, std::string_view text) {
  const auto line = ParsePlayerLine(text);
  // Never echoed: a line that is almost right holds a secret.
  if (!line) {
    return Failed("not a player line: it is the token (" + std::to_string(kPlayerTokenLength) +
                  " letters, digits, - and _), one space and the name");
  }
  std::string reason;
  if (!ReplacePlayerLine(folder, *line, reason)) return Failed(reason);
  return {0, "the player line for " + line->name + " is kept in " + FilePath(folder) + "\n", ""};
}
