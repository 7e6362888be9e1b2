// The player's controls, in the one table a new key is added to: the
// desktop's --help prints it, and the tests hold every other telling of the
// keys to it (the manual page, README.md, the web page's help line, its
// touch buttons and gamepad buttons, the instructions screen, and the pad
// mapping itself), naming the copy that disagrees.
#pragma once

#include <array>
#include <string_view>

#include "platform/input/pad_mapping.h"

enum class Control { kMove, kGrip, kQuit, kAnswer, kFullScreen };

struct KeyControl {
  Control control;
  std::string_view keys;    // as --help, the manual page and README.md name them
  std::string_view action;  // what they do, as --help says it
  std::string_view web;     // their words on the web page's help line; empty: not there
};

inline constexpr KeyControl kKeyControls[] = {
    {Control::kMove, "arrow keys (held)", "move the hoist left, right, up and down", "Arrows"},
    {Control::kGrip, "space", "grip or release what lies between the claw's jaws", "Space"},
    {Control::kQuit, "Escape", "in a stage: the quit dialog; on the title screen: leave", "Esc"},
    {Control::kAnswer, "Y / N", "answer the quit dialog (Escape also means no)", "Y"},
    {Control::kFullScreen, "Alt+Enter", "switch between full screen and a window", ""},
};

// Buttons of a pad row past its last one.
inline constexpr PadButton kNoPadButton = kPadButtons;

struct PadControl {
  Control control;
  std::string_view buttons;       // as the manual page and README.md name them
  std::string_view shortButtons;  // as --help names them
  std::string_view keys;          // the keys they stand for, as --help says it
  std::array<PadButton, 4> pressed;
  unsigned padKeys;  // the PadKey bits the buttons hold together
  std::string_view web;
};

inline constexpr PadControl kPadControls[] = {
    {Control::kMove,
     "direction pad, left stick",
     "d-pad, left stick",
     "the arrow keys, held",
     {kPadUp, kPadDown, kPadLeft, kPadRight},
     kPadKeyUp | kPadKeyDown | kPadKeyLeft | kPadKeyRight,
     "d-pad"},
    {Control::kGrip,
     "A (the bottom face button)",
     "A (bottom button)",
     "space",
     {kPadSouth, kNoPadButton, kNoPadButton, kNoPadButton},
     kPadKeySpace,
     "A grips"},
    {Control::kQuit,
     "B (the right face button), Start",
     "B (right), Start",
     "Escape",
     {kPadEast, kPadStart, kNoPadButton, kNoPadButton},
     kPadKeyEscape,
     "B or Start"},
    {Control::kAnswer,
     "Y (the top face button), X (the left face button)",
     "Y (top), X (left)",
     "Y and N in the quit dialog",
     {kPadNorth, kPadWest, kNoPadButton, kNoPadButton},
     kPadKeyYes | kPadKeyNo,
     "X no"},
};
