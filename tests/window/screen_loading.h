// Puts cells read off the real window into the headless cell screen, so that
// ReadGlyph and ReadColour (and the test player) see what the window shows;
// and what the window player looks for there.
#pragma once

#include "tools/screen_decoder.h"

// A cell of one colour is a blank when its colour is the screen's commonest
// plain colour (the background), else a full block (glyph 219) in it, such
// as the truck's cab. A cell that did not decode becomes a "?".
void LoadDecodedScreen(const DecodedScreen& screen);

// The tally's " Stage Clear " on row 12.
bool StageClearShown();

// The row of the claw when it is closed on a letter below the hoist's head
// ("\", the letter, "/"), or 0 when it holds none.
int RowOfClawHoldingALetter();
