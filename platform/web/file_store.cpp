#include "platform/web/file_store.h"

#include <emscripten.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/file_update.h"

namespace {

constexpr const char* kStoreDirectory = "/quenk";

// clang-format off
EM_ASYNC_JS(void, quenk_store_load, (const char* directory), {
  const path = UTF8ToString(directory);
  FS.mkdir(path);
  // (No destructuring here: Emscripten's JavaScript optimiser does not take it.)
  const files = await Quenk.store.load(path + "/");
  for (let i = 0; i < files.length; i++) FS.writeFile(path + "/" + files[i].name, files[i].bytes);
});

// Waits for the site's lock, then puts the stored copy of the file in place.
EM_ASYNC_JS(void, quenk_store_begin, (const char* file), {
  const path = UTF8ToString(file);
  Module.quenkRelease = await Quenk.store.lock();
  const bytes = await Quenk.store.read(path);
  if (bytes) FS.writeFile(path, bytes);
  Module.quenkRead = bytes;
});

// Stores the file if the save changed it, then lets other tabs go on.
EM_ASYNC_JS(void, quenk_store_end, (const char* file), {
  const path = UTF8ToString(file);
  let bytes = null;
  try {
    bytes = FS.readFile(path);
  } catch (error) {
    // no file: nothing to store
  }
  const read = Module.quenkRead;
  const same = bytes && read && bytes.length === read.length && bytes.every((b, i) => b === read[i]);
  if (bytes && !same) await Quenk.store.write(path, bytes, read);
  const release = Module.quenkRelease;
  Module.quenkRelease = null;
  if (release) release();
});
// clang-format on

std::string PathOf(std::string_view name) {
  return std::string(kStoreDirectory) + "/" + std::string(name);
}

void Begin(std::string_view name) {
  quenk_store_begin(PathOf(name).c_str());
}

void End(std::string_view name) {
  quenk_store_end(PathOf(name).c_str());
}

}  // namespace

void OpenFileStore() {
  quenk_store_load(kStoreDirectory);
  if (chdir(kStoreDirectory) != 0) chdir("/");
  UseFileUpdateHooks({.begin = Begin, .end = End});
}
