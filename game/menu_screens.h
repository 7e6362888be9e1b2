// The title screen, the instructions screen and the quit dialog.
#pragma once

#include <cstdint>

void ShowTitleScreen();
void ShowInstructionsScreen();
void AskQuit();

// The menu screens are drawn on this background, in this foreground.
inline constexpr int32_t kMenuBackground = 9;
inline constexpr int32_t kMenuForeground = 15;
