// The page's gamepads (gamepad.js, the Gamepad API's standard mapping) and
// touch controls (touch.js), relayed at the game's pauses into the shared
// pad mapping: the page gives every pad's state, then has them read.
#pragma once

extern "C" {
// One pad: its pressed buttons as PadButton bits (bit n for PadButton n) and
// its left stick, each axis in thousandths from -1000 to 1000.
void quenk_pad(int buttons, int stickX, int stickY);
// Reads the pads given since the last reading (none: every pad let go).
void quenk_read_pads();
}
