// The banner shown when a stage's time is over.
#pragma once

void ShowTimeOver();
