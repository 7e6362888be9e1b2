// The cell screen as text, for golden tests and failure messages.
#pragma once

#include <string>

// 30 lines of 40 characters, each glyph as its Unicode character (glyph 0 as
// a blank), each line ended by "\n".
std::string ScreenText();

// 30 lines of 40 hexadecimal digits: the foreground, or the background, of
// each cell.
std::string ScreenForegrounds();
std::string ScreenBackgrounds();
