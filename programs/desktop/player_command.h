// quenk --player [LINE]: shows the player line kept in the data folder, or
// keeps one copied from another machine.
#pragma once

#include <string>
#include <string_view>

#include "programs/desktop/command_result.h"
#include "programs/desktop/player_line.h"

// The line on standard output (the one place the secret is ever shown), or
// a line on standard error and status 1 when there is none.
CommandResult ShowPlayer(const std::string& folder);

// Keeps `text` when it is a player line (a line it replaces is kept in
// player.txt.old); a malformed one is refused with status 1.
CommandResult KeepPlayer(const std::string& folder, std::string_view text);

// Keeps `line` in player.txt, moving a different line that is there to
// player.txt.old first; false with a one-line reason when not kept.
bool ReplacePlayerLine(const std::string& folder, const PlayerLine& line, std::string& reason);
