// Files of the game's own, saved so that a crash or a full disk never leaves
// one half written and a lower score never replaces a higher one
// (hiscore_save.cpp and new_game_file.cpp say how).
#pragma once

#include <functional>
#include <string>
#include <string_view>

// True when the stored bytes must stay rather than the new ones: they hold a
// better score than the save would write.
using KeepStored = std::function<bool(std::string_view stored)>;

// Replaces the file `name` (hiscore.txt, daily.txt) with `bytes`, unless
// `keepStored` (where given) says the file holds better; reading, deciding and writing are
// one step against other games saving it. It always holds the old bytes or
// the new. 0 when the file holds the new bytes or better ones, else the
// error that says why the new ones could not be kept.
int SaveGameFile(const char* name, std::string_view bytes, const KeepStored& keepStored);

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
