/*
 * Fetches a window's pixels and hands them on as 0xRRGGBB values. CaptureWindow tries the shared
 * segment first and falls back to XGetImage when the extension or the segment is not to be had;
 * both ways end in CopyPixels. Failed X requests show in xErrorSeen, which the handler sets and
 * each capture clears. The shared picture outlives a capture and is remade when the window's size
 * changes.
 */
#include "tests/window/window_capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>

namespace {

bool xErrorSeen = false;

// Replaces Xlib's default handler, which would end the program, so that a window closed between
// two requests only makes the capture fail.
int NoteXError(Display*, XErrorEvent*) {
  xErrorSeen = true;
  return 0;
}

// A picture in memory shared with the X server, which then copies the
// window straight into it instead of sending it down the socket; reused
// while the window keeps its size.
struct SharedPicture {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
};

SharedPicture shared;

void DropSharedPicture(Display* display) {
  if (shared.image == nullptr) return;
  XShmDetach(display, &shared.segment);
  XDestroyImage(shared.image);
  shmdt(shared.segment.shmaddr);
  // A null image means nothing is attached, so after a failed remake the next capture tries again.
  shared = {};
}

XImage* SharedPictureOf(Display* display, const XWindowAttributes& attributes) {
  if (shared.image != nullptr && shared.image->width == attributes.width &&
      shared.image->height == attributes.height) {
    return shared.image;
  }
  DropSharedPicture(display);
  // Made without data, since the segment's size depends on the bytes_per_line worked out here.
  XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                  &shared.segment, attributes.width, attributes.height);
  if (image == nullptr) return nullptr;
  shared.segment.shmid =
      shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
  if (shared.segment.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  shared.segment.shmaddr = image->data =
      static_cast<char*>(shmat(shared.segment.shmid, nullptr, 0));
  shared.segment.readOnly = False;
  XShmAttach(display, &shared.segment);
  // Waits until the server has handled the attach, so that the removal mark comes after it and a
  // refusal reaches xErrorSeen before CaptureWindow checks it.
  XSync(display, False);
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
  shared.image = image;
  return image;
}

// How far to shift a pixel right so that the bits of `mask` end in the low
// byte; 24-bit visuals have 8 bits per colour.
int ShiftOf(unsigned long mask) {
  // 0xff00 gives 8; a ten-bit 0x3ff gives 2, which keeps its upper eight bits.
  int shift = 0;
  while (mask > 0xff) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

void CopyPixels(XImage* picture, RgbImage& image) {
  image.width = picture->width;
  image.height = picture->height;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  uint32_t* out = image.pixels.data();
  if (picture->bits_per_pixel == 32 && picture->red_mask == 0xff0000 &&
      picture->green_mask == 0xff00 && picture->blue_mask == 0xff) {
    // The usual 24-bit layout is already the decoder's.
    for (int y = 0; y < image.height; ++y, out += image.width) {
      // Row by row, as bytes_per_line may include padding after the last pixel.
      std::memcpy(out, picture->data + y * picture->bytes_per_line, image.width * sizeof(uint32_t));
    }
    return;
  }
  const int redShift = ShiftOf(picture->red_mask);
  const int greenShift = ShiftOf(picture->green_mask);
  const int blueShift = ShiftOf(picture->blue_mask);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // XGetPixel allows for the picture's depth and byte order, at the price of a call per pixel.
      const unsigned long pixel = XGetPixel(picture, x, y);
      *out++ = ((pixel & picture->red_mask) >> redShift) << 16 |
               ((pixel & picture->green_mask) >> greenShift) << 8 |
               (pixel & picture->blue_mask) >> blueShift;
    }
  }
}

}  // namespace

bool CaptureWindow(Display* display, Window window, RgbImage& image) {
  static const bool handlerInstalled = (XSetErrorHandler(NoteXError), true);
  static const bool sharedMemory = XShmQueryExtension(display);
  (void)handlerInstalled;
  xErrorSeen = false;
  XWindowAttributes attributes;
  // The server refuses a picture of an unmapped window, so that is settled first.
  if (!XGetWindowAttributes(display, window, &attributes) || xErrorSeen ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* picture = sharedMemory ? SharedPictureOf(display, attributes) : nullptr;
  if (picture != nullptr) {
    if (!XShmGetImage(display, window, picture, 0, 0, AllPlanes) || xErrorSeen) return false;
    CopyPixels(picture, image);
    return true;
  }
  picture =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (picture == nullptr || xErrorSeen) return false;
  CopyPixels(picture, image);
  // Only this picture is freed here; the shared one stays for the next capture.
  XDestroyImage(picture);
  return true;
}
