/*
 * Wraps each save in the backend's optional hooks and counts the saves under way.
 */
#include "platform/file_update.h"

#include <atomic>

namespace {

FileUpdateHooks installed;
std::atomic<int> updatesUnderWay{0};

}  // namespace

void UseFileUpdateHooks(const FileUpdateHooks& hooks) {
  installed = hooks;
}

void BeginFileUpdate(std::string_view name) {
  // Counted before the begin hook and uncounted after the end hook, so time spent in either is
  // included.
  updatesUnderWay.fetch_add(1);
  if (installed.begin) installed.begin(name);
}

void EndFileUpdate(std::string_view name) {
  if (installed.end) installed.end(name);
  updatesUnderWay.fetch_sub(1);
}

bool FileUpdateUnderWay() {
  return updatesUnderWay.load() > 0;
}
