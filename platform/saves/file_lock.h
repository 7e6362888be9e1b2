// The advisory lock on one of the game's files: a save holds it exclusively
// from reading the stored file to writing it, and a read holds it shared, so
// that a file rewritten in place is never read half written.
#pragma once

// Locks `fd` shared to read it, waiting a while: a lock held longer (a stuck
// or hostile program) is not waited for, and the read goes on; it may then
// show an old score, but a save compares again under a lock of its own.
void LockToRead(int fd);

// Locks `fd` exclusively to save it, waiting however long another save
// takes (a slow disk): a save that went on without the lock could lower the
// stored score. A file system that has no locks is saved without.
void LockToSave(int fd);
