// The head of one of the game's small files, read from a descriptor.
#pragma once

#include <string>

// The head of a file just opened, from its start: as much as the two items can
// use, so a huge or endless file is never read whole. Empty when unreadable.
std::string ReadHiScoreHead(int fd);
