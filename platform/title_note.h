// A note the window title (desktop) or the page (web) shows after the
// program's name, e.g. "daily challenge 2026-12-13". Set it before the
// display opens; "" shows the name alone.
#pragma once

#include <string>

void SetTitleNote(std::string note);
std::string TitleNote();
