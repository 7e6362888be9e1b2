// A scripted player for headless runs. It sees nothing but the screen
// (ReadGlyph, ReadColour) and acts only by holding keys (the arrows, scan
// codes 72/80/75/77, and the space bar, 57), once per stage tick.
//
// How it plays: it finds the hoist by its head (218 193 191 in colour 7 with
// the cable above), takes the lowest letter on the field as the one due,
// and treats a truck as ready when its cab (219 in colour 11, row 25) stood
// still since the last tick with both bed cells "_". It lowers the open claw
// straight down onto a letter, grips it, raises it to row 6 (where sideways
// moves are always free), carries it over a bed cell and lowers it onto the
// truck. A star or letter in the way is gripped first and released on row 7
// away from the shafts it needs. It lets the space bar up for a tick between
// two presses.
//
// Use:
//   UseHeadlessBackend();   // first: it removes any pause hook
//   AttachTestPlayer();     // then PlayStage(), PlayGame() or RunProgram()
//
// The hook acts at every 90 ms pause (the stage tick's, and the quit
// dialog's), i.e. after a tick has drawn and before the next one reads the
// keys. At any other pause (menus, tally, banners) it lets go of every key;
// it never types keys, so menus must be scripted by the test. It takes the
// backend's one pause hook: a test that needs a hook of its own calls
// TestPlayerStep() from it at each 90 ms pause instead of attaching.
//
// What it remembers between ticks is only what the screen cannot show: the
// truck's cab column of the previous tick and whether it held the space bar.
#pragma once

// Installs the player as the headless pause hook and forgets what it saw.
void AttachTestPlayer();

// Removes the hook and lets go of every key.
void DetachTestPlayer();

// One look at the screen and one choice of held keys, for tests that run
// the ticks themselves.
void TestPlayerStep();
