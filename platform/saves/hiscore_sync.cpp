/*
 * Syncs through a swappable function pointer, kept non-null so calls need no check.
 */
#include "platform/saves/hiscore_sync.h"

#include <unistd.h>

namespace {

int (*syncFile)(int fd) = fsync;

}  // namespace

int SyncHiScoreFile(int fd) {
  return syncFile(fd);
}

void UseHiScoreSync(int (*sync)(int fd)) {
  syncFile = sync ? sync : fsync;
}
