// The instructions screen, shown before the first stage.
#pragma once

void ShowInstructionsScreen();
