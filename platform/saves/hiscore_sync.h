// How a save makes its bytes durable.
#pragma once

// fsync, or a slower stand-in in tests.
int SyncHiScoreFile(int fd);

// fsync, unless a test stands in a slow disk (null puts fsync back).
void UseHiScoreSync(int (*sync)(int fd));
