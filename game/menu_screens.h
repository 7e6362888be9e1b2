// The title screen, the instructions screen and the quit dialog.
#pragma once

void ShowTitleScreen();
void ShowInstructionsScreen();
void AskQuit();
