// How fast a live game is replayed while `waiting` chunks have come after
// the one being replayed: at the player's pace when none (real speed),
// faster while one waits, and as fast as it goes further behind (a watcher
// joining a game under way replays it from its start). Every viewer of a
// live game (the desktop's --watch, the page's ?live=) follows this rule.
#pragma once

#include <cstddef>

inline int CatchUpSpeed(size_t waiting) {
  constexpr int kRealSpeed = 1, kFaster = 2, kAtOnce = 0;
  return waiting == 0 ? kRealSpeed : waiting == 1 ? kFaster : kAtOnce;
}
