// Files of the game's own, saved so that a crash or a full disk never leaves
// one half written and a lower score never replaces a higher one
// (saved_file.cpp and new_game_file.cpp say how).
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
