// quenk --verify FILE: replays a recorded game headlessly and prints what it
// reached; no display is opened.
#pragma once

#include <string>

// Prints "score N", "stage N", "ticks N" (and "day YYYY-MM-DD" for a daily
// challenge) on standard output and returns 0 when the recording is whole
// and consistent; otherwise prints one line on standard error and returns 1.
int VerifyFile(const std::string& path);
