// A stage's parameters, its scene and the scatter of its letters and stars.
#pragma once

#include <cstdint>

void SetStageParameters();
void DrawStageScene(int32_t stage);
void PlaceItems();
