// Takes a picture of a window's inside from the X server, through shared
// memory where the server offers it.
#pragma once

#include <X11/Xlib.h>

#include "tools/screen_decoder.h"

// False when the window cannot be read (gone, unmapped, or of an odd
// format); X errors are caught by the handler this installs once.
bool CaptureWindow(Display* display, Window window, RgbImage& image);
