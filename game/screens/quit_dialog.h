// The quit dialog, over the stage, asked with Escape.
#pragma once

void AskQuit();
