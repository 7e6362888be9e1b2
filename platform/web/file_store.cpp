#include "platform/web/file_store.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

constexpr const char* kStoreDirectory = "/quenk";

// clang-format off
EM_ASYNC_JS(void, quenk_load_store, (const char* directory), {
  const path = UTF8ToString(directory);
  try {
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    await new Promise(function(resolve) {
      FS.syncfs(true, function(error) {
        if (error) console.warn("quenk: the stored files could not be read", error);
        resolve();
      });
    });
  } catch (error) {
    console.warn("quenk: no stored files", error);
  }
});
// clang-format on

// One write at a time; a change during a write is written after it.
// clang-format off
EM_JS(void, quenk_save_store, (), {
  if (!Module.quenkSaveStore) {
    Module.quenkSaveStore = function() {
      if (Module.quenkSaving) {
        Module.quenkSaveAgain = true;
        return;
      }
      Module.quenkSaving = true;
      FS.syncfs(false, function(error) {
        Module.quenkSaving = false;
        if (error) console.warn("quenk: the files could not be stored", error);
        if (Module.quenkSaveAgain) {
          Module.quenkSaveAgain = false;
          Module.quenkSaveStore();
        }
      });
    };
  }
  Module.quenkSaveStore();
});
// clang-format on

std::string lastSeen;

// Names, inodes, sizes and modification times of the files: a save
// renames a new file over the old, a fall-back rewrites it in place.
std::string DirectorySignature() {
  std::string signature;
  DIR* directory = opendir(".");
  if (!directory) return signature;
  while (const dirent* entry = readdir(directory)) {
    struct stat status {};
    if (stat(entry->d_name, &status) != 0) continue;
    signature += std::string(entry->d_name) + ' ' + std::to_string(status.st_ino) + ' ' +
                 std::to_string(status.st_size) + ' ' + std::to_string(status.st_mtim.tv_sec) +
                 '.' + std::to_string(status.st_mtim.tv_nsec) + '\n';
  }
  closedir(directory);
  return signature;
}

}  // namespace

void OpenFileStore() {
  quenk_load_store(kStoreDirectory);
  if (chdir(kStoreDirectory) != 0) chdir("/");
  lastSeen = DirectorySignature();
}

void SaveFileStoreIfChanged() {
  std::string signature = DirectorySignature();
  if (signature == lastSeen) return;
  lastSeen = std::move(signature);
  quenk_save_store();
}

EMSCRIPTEN_KEEPALIVE extern "C" void quenk_store_files() {
  SaveFileStoreIfChanged();
}
