// The advisory lock on one of the game's files: a save holds it exclusively
// from reading the stored file to writing it, and a read holds it shared, so
// that a file rewritten in place is never read half written.
#pragma once

#include <sys/file.h>

// Locks `fd` (LOCK_EX or LOCK_SH), waiting a while: a lock held longer (a
// stuck or hostile program) is not waited for, and the caller goes on.
void LockGameFile(int fd, int operation);
