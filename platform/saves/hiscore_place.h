// Where a save of "hiscore.txt" goes: the file its name leads to, following
// symbolic links only where the kernel's own protection of shared
// directories would follow them, whether that protection is on or not.
#pragma once

#include <string>

struct SavePlace {
  int directory = -1;   // the directory holding the file (closed by the destructor)
  std::string name;     // the file's name there; never a symbolic link when found
  bool shared = false;  // that directory is sticky and world-writable, as /tmp is

  SavePlace() = default;
  ~SavePlace();
  SavePlace(const SavePlace&) = delete;
  SavePlace& operator=(const SavePlace&) = delete;
};

// False on a loop, a chain longer than the kernel follows, a missing
// directory, or a link in a shared directory that neither the player nor
// the directory's owner made: such a link is never followed to write.
bool FindSavePlace(const std::string& path, SavePlace& place);

// Opens (O_PATH where there is one) the folder `path` names, to keep the
// game's files in, making the missing ones (mode 0700) as it goes. Links are
// followed as above, and every folder it goes through or ends in must be the
// player's own, one that nobody but its owner may write, or a shared one:
// in any other, someone else could have put a link of their choosing.
// -1 with a one-line reason when it cannot.
int OpenDataFolder(const std::string& path, std::string& reason);
