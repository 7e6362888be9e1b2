// Tells the pause that ends a turn of a loop doing nothing but waiting for a
// key from every other pause. Such a turn, since the game's previous pause,
// asked for a key and got none, read nothing else the world decides (held
// keys, the clock, random numbers), sounded nothing and left every cell of
// the screen as it was. The next turn then does exactly the same unless a
// key has come, so a backend may sleep through the turns until one comes:
// the game takes the same keys in the same order and draws the same
// screens, only its pause grows longer. (A loop counting its own turns would
// be stretched; the game's waits for a key count none.)
#pragma once

#include "platform/cell_screen.h"

// Called by the platform's game-facing operations, on the game's thread.
void NoteKeyAsked(bool gotOne);
void NoteWorldRead();  // held keys, the clock, random numbers, a beep

// Ends the turn at a pause: whether it only waited for a key, given the
// screen as the pause found it. Starts the next turn.
bool EndTurn(const CellScreen& screen);

// The verdict of the game's latest pause (false before the first).
bool LatestPauseOnlyWaits();
