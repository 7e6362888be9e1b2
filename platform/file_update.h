// A save of the game's one file, bracketed: the game reads the stored file,
// decides and writes it between BeginFileUpdate and EndFileUpdate. A backend
// may keep its files elsewhere (the browser's storage) and hold off other
// copies of the game meanwhile; a program ended by a signal finishes a save
// under way before it ends.
#pragma once

#include <string_view>

// Before reading `name` to save it: the stored copy is made current, and
// others saving it wait. Blocks until then.
void BeginFileUpdate(std::string_view name);

// After writing `name` (or deciding not to): it is stored, others may go on.
void EndFileUpdate(std::string_view name);

// --- For backends --------------------------------------------------------------

struct FileUpdateHooks {
  void (*begin)(std::string_view name) = nullptr;
  void (*end)(std::string_view name) = nullptr;
};

void UseFileUpdateHooks(const FileUpdateHooks& hooks);

// True from a BeginFileUpdate to its EndFileUpdate, on any thread.
bool FileUpdateUnderWay();
