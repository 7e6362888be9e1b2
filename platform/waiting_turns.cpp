/*
 * Gathers what a turn did in one static record and judges it at the pause. EndTurn compares the
 * screen with the copy from the last pause, keeps the verdict and clears both flags.
 */
#include "platform/waiting_turns.h"

#include <cstring>

namespace {

struct Turn {
  bool askedForKey = false;
  bool didMore = true;  // the first turn draws the screen
  Cell cells[kRows][kColumns] = {};
  bool latestVerdict = false;
};

Turn turn;

}  // namespace

void NoteKeyAsked(bool gotOne) {
  turn.askedForKey = true;
  if (gotOne) turn.didMore = true;
}

void NoteWorldRead() {
  turn.didMore = true;
}

bool EndTurn(const CellScreen& screen) {
  const bool cellsKept = std::memcmp(turn.cells, screen.cells, sizeof turn.cells) == 0;
  // Copied only on a difference; equal cells leave the copy right already.
  if (!cellsKept) std::memcpy(turn.cells, screen.cells, sizeof turn.cells);
  turn.latestVerdict = turn.askedForKey && !turn.didMore && cellsKept;
  turn.askedForKey = false;
  turn.didMore = false;
  return turn.latestVerdict;
}

bool LatestPauseOnlyWaits() {
  return turn.latestVerdict;
}
