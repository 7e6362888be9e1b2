#include "tests/window/window_capture.h"

#include <X11/Xutil.h>

namespace {

bool xErrorSeen = false;

int NoteXError(Display*, XErrorEvent*) {
  xErrorSeen = true;
  return 0;
}

// How far to shift a pixel right so that the bits of `mask` end in the low
// byte; 24-bit visuals have 8 bits per colour.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask > 0xff) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

bool CaptureWindow(Display* display, Window window, RgbImage& image) {
  static const bool handlerInstalled = (XSetErrorHandler(NoteXError), true);
  (void)handlerInstalled;
  xErrorSeen = false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || xErrorSeen ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* picture =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (picture == nullptr || xErrorSeen) return false;
  const int redShift = ShiftOf(picture->red_mask);
  const int greenShift = ShiftOf(picture->green_mask);
  const int blueShift = ShiftOf(picture->blue_mask);
  image.width = picture->width;
  image.height = picture->height;
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  uint8_t* out = image.rgb.data();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel =
          picture->bits_per_pixel == 32
              ? reinterpret_cast<const uint32_t*>(picture->data + y * picture->bytes_per_line)[x]
              : XGetPixel(picture, x, y);
      *out++ = static_cast<uint8_t>((pixel & picture->red_mask) >> redShift);
      *out++ = static_cast<uint8_t>((pixel & picture->green_mask) >> greenShift);
      *out++ = static_cast<uint8_t>((pixel & picture->blue_mask) >> blueShift);
    }
  }
  XDestroyImage(picture);
  return true;
}
