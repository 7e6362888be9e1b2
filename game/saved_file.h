// Files of the game's own, saved so that a crash or a full disk never leaves
// one half written (hiscore_save.cpp says how).
#pragma once

#include <string>
#include <string_view>

// Replaces the file `name` (hiscore.txt, daily.txt) with `bytes`: it always
// holds the old bytes or the new. Failures are silent, as for the best score.
void SaveGameFile(const char* name, std::string_view bytes);

// Writes a new file at `path` (a recording) the same way; a file that is
// there is replaced only when `replace`. Exists or Failed come with a
// one-line reason.
enum class NewFile { Saved, Exists, Failed };
NewFile SaveNewGameFile(const std::string& path, std::string_view bytes, bool replace,
                        std::string& reason);
