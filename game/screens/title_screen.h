// The title screen: the game's name and the keys that start it or leave.
#pragma once

void ShowTitleScreen();
