// The native side of the browser tests' recordings, as web_player's options:
//   web_player --record FILE   plays one game headlessly: the test player
//                              clears stage 1, then quits in stage 2; the
//                              game's recording is written to FILE
//   web_player --replay FILE   replays a recording headlessly, at no speed
// Each prints the game's end, for the browser's to be compared with:
//   whole 0|1, reason TEXT, score N, stage N, ticks N, day DAY (a line
//   each), then the last screen of the game as 30 lines of text, 30 of
//   foregrounds and 30 of backgrounds (platform/screen_text.h).
#pragma once

int RecordNatively(const char* path);
int ReplayNatively(const char* path);
