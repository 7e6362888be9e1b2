// What the game's page (index.html) does for the backend: the beep, the
// notes of the game running and ending, and the pauses, which the page's
// tests and measurements wait on.
#pragma once

#include <cstdint>

// A 1000 Hz tone for 250 ms through Web Audio, once the page has had a key
// press (browsers allow sound only after one); silent before.
void PageBeep();

// The game runs: leaving the page asks first.
void PageGameStarted();

// The program ended: the page says so and offers to start it again.
void PageGameEnded(int status);

// The game drew a screen that differs from the last one shown.
void PageScreenDrawn();

// The game is about to wait `ms` milliseconds.
void PagePause(int32_t ms);

// The game's wait is over: what the page gathers for it (the pads) is handed
// over now, so that a change during the wait reaches the very next tick, as a
// key does.
void PagePauseEnds();

// Sleeps until a key is queued (the game only waits for one); `ms` is the
// pause the game would otherwise repeat. Any key event may also end it.
void PageSleepUntilKey(int32_t ms);

// A key was queued: ends the sleep above.
void PageKeyQueued();
