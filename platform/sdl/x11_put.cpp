/*
 * Draws parts of the window's framebuffer with plain XPutImage requests, through an XImage laid
 * over SDL's pixels. OpenX11Put gathers window, context and image into one target, PutRects sends
 * from it, and the unique_ptr's deleter takes it apart. The image only points at the pixels, so
 * the target has to be closed or reopened when SDL replaces the framebuffer. PutRects may be
 * called only while X11PutOpen is true.
 */
#include "platform/sdl/x11_put.h"

#include <SDL_syswm.h>

#if defined(QUENK_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct X11PutTarget {
  ::Display* display = nullptr;
  Window window = 0;
  GC context = nullptr;
  XImage* image = nullptr;  // over SDL's pixels, which it does not own
};

// Also takes a half-built target, whose image or context is null. The display must still be open,
// so this has to come before SDL closes its video.
void FreeX11PutTarget::operator()(X11PutTarget* target) const {
  if (target->image) {
    target->image->data = nullptr;  // SDL frees its pixels itself
    XDestroyImage(target->image);
  }
  if (target->context) XFreeGC(target->display, target->context);
  delete target;
}

namespace {

constexpr int kBitsPerPixel = 32;  // the framebuffer path takes no other

// The surface's colours sit where the window's visual wants them.
bool MatchesVisual(const XWindowAttributes& attributes, const SDL_PixelFormat& format) {
  // XPutImage converts no colours: with red and blue masks swapped, the picture would show them
  // swapped.
  const Visual& visual = *attributes.visual;
  return visual.red_mask == format.Rmask && visual.green_mask == format.Gmask &&
         visual.blue_mask == format.Bmask;
}

XImage* ImageOver(::Display* display, const XWindowAttributes& attributes, SDL_Surface* pixels) {
  XImage* image = XCreateImage(display, attributes.visual, attributes.depth, ZPixmap, 0,
                               static_cast<char*>(pixels->pixels), pixels->w, pixels->h,
                               kBitsPerPixel, pixels->pitch);
  if (!image) return nullptr;
  // SDL wrote the pixels in this machine's byte order.
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  // Xlib takes the pixel size from the server's format for this depth; the 32 passed above only
  // sets the row padding. Another size would misread SDL's pixels, so the image is refused.
  if (image->bits_per_pixel == kBitsPerPixel) return image;
  image->data = nullptr;
  XDestroyImage(image);
  return nullptr;
}

}  // namespace

bool OpenX11Put(X11Put& put, SDL_Window* window, SDL_Surface* framebuffer) {
  // The old image may point at a framebuffer that is gone, so it is dropped even if this opening
  // then fails.
  CloseX11Put(put);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) ||
      !MatchesVisual(attributes, *framebuffer->format)) {
    return false;
  }
  put.target.reset(new X11PutTarget{.display = display, .window = info.info.x11.window});
  X11PutTarget* target = put.target.get();
  target->image = ImageOver(display, attributes, framebuffer);
  target->context = XCreateGC(display, target->window, 0, nullptr);
  // Either one may have failed alone; closing frees whichever was made.
  if (target->image && target->context) return true;
  CloseX11Put(put);
  return false;
}

void PutRects(X11Put& put, const SDL_Rect* rects, int count) {
  X11PutTarget& target = *put.target;
  for (int index = 0; index < count; ++index) {
    const SDL_Rect& rect = rects[index];
    // Source and destination corners are the same: a rectangle at (16, 8) in the framebuffer lands
    // at (16, 8) in the window.
    XPutImage(target.display, target.window, target.context, target.image, rect.x, rect.y, rect.x,
              rect.y, rect.w, rect.h);
  }
  XFlush(target.display);
}

#else

struct X11PutTarget {};

void FreeX11PutTarget::operator()(X11PutTarget* target) const {
  delete target;
}

bool OpenX11Put(X11Put&, SDL_Window*, SDL_Surface*) {
  return false;
}

void PutRects(X11Put&, const SDL_Rect*, int) {}

#endif

bool X11PutOpen(const X11Put& put) {
  return put.target != nullptr;
}

void CloseX11Put(X11Put& put) {
  put.target.reset();
}
