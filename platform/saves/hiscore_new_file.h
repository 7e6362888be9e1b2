// The new file a save writes beside the old "hiscore.txt" and puts in its
// place, so that the file always holds the old score or the new one.
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/saves/hiscore_place.h"

enum class NewFileResult {
  Done,     // the new file stands in the old one's place
  Failed,   // lost to a fault no other route would escape; errno tells which
  InPlace,  // no new file can stand for the old one here: rewrite the old
  Raced,    // another game made the file meanwhile: look again
};

// Writes `bytes` to a new file and puts it at `place`. `old` is the file
// there (its descriptor `oldFd`), whose owner, group, mode and access list
// the new file takes, or null when there is none yet.
NewFileResult ReplaceWithNewFile(const SavePlace& place, const struct stat* old, int oldFd,
                                 std::string_view bytes);
