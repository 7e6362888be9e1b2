// A new file of the game's (a recording), saved as the best score is.
#pragma once

#include <string>
#include <string_view>

// Writes a new file at `path` (a recording) the same way; a file that is
// there is replaced only when `replace`. Exists or Failed come with a
// one-line reason.
enum class NewFile { Saved, Exists, Failed };
NewFile SaveNewGameFile(const std::string& path, std::string_view bytes, bool replace,
                        std::string& reason);

// Whether a new file could be made at `path` now: its folder is found by the
// same rules and the player may write it (asked before a game is recorded,
// so that a recording that cannot be kept is said before the game). False
// with a one-line reason.
bool MayMakeNewGameFile(const std::string& path, std::string& reason);
