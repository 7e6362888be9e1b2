// The platform as the game sees it: a 40 x 30 character-cell screen, the
// keyboard, a clock, pauses and a random source. Everything here is called
// from the game's one thread; nothing calls back into the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// --- Character-cell screen -------------------------------------------------

// Opens the screen (full screen, else a centred window): all cells blank in
// 15 on 0, position (1, 1). Blocks until the display is up.
void OpenCellScreen();

// Sets the foreground; the background only in the second form. Never blocks.
void SetColour(int32_t foreground);
void SetColour(int32_t foreground, int32_t background);

// Moves the print position; a position outside the grid is ignored. Always
// cancels a pending scroll. Never blocks.
void MoveCursor(int32_t row, int32_t column);

// Outputs the bytes of `text` (code page 437), then a line end if `endLine`.
// Byte 7 beeps without waiting for the tone. Never blocks.
void PutText(std::string_view text, bool endLine = false);

// Outputs a line end. Never blocks.
void PutNewLine();

// Glyph code of a cell; 0 outside the grid. Never blocks.
int32_t ReadGlyph(int32_t row, int32_t column);

// Foreground + 256 * background of a cell; 0 outside the grid. Never blocks.
int32_t ReadColour(int32_t row, int32_t column);

// --- Keyboard, clock and chance ----------------------------------------------

// -1 while the key with this set-1 scan code is held, else 0. Never blocks.
int32_t IsKeyDown(int32_t scanCode);

// The oldest typed key string, or "" when none waits. Never blocks.
std::string TakeKey();

// Blocks for `ms` milliseconds; keys typed meanwhile stay queued.
void PauseMs(int32_t ms);

// Seconds since an arbitrary origin. Never blocks.
double ClockSeconds();

// Seeds the random source; the same seed gives the same numbers. Never blocks.
void SeedRandom(double seed);

// The next random number, uniform in [0, 1). Never blocks.
double RandomUnit();
