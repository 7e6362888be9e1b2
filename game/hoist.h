// The hoist: runs under the rail, lowers its claw, grips, releases, delivers.
#pragma once

#include <cstdint>

void ResetHoist();
void ChooseHoistAction();
void ApplyHoistAction();
