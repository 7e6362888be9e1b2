// Screens to draw over, for tests of what a screen covers and what it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

// Each test starts from the program's initial records and a blank headless
// screen.
class HeadlessScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// Every cell a "." in foreground 7 on `background`, as a stand-in for a
// stage; leaves the foreground at 15, as the status lines do.
void DrawDottedBackdrop(int32_t background);

// Every cell a different letter in a different foreground on `background`,
// so that a cell put back wrongly shows.
void DrawLetteredBackdrop(int32_t background);

// One row of ScreenText(), ScreenForegrounds() or ScreenBackgrounds(),
// counted from 1, without its line end.
std::string LineOf(const std::string& screen, int32_t row);

// A golden screen written with a "|" closing each line, so that trailing
// blanks stay visible; gives the text without the bars (and without a
// leading line end).
std::string Unbarred(std::string_view golden);
