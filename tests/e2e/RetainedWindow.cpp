#include "RetainedWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <bit>
#include <stdexcept>

namespace {

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// Scales the channel under Mask to 8 bits.
uint32_t Channel(unsigned long Pixel, unsigned long Mask) {
  const int Shift = std::countr_zero(Mask);
  const int Bits = std::popcount(Mask);
  const unsigned long Value = (Pixel & Mask) >> Shift;
  return Bits == 8 ? static_cast<uint32_t>(Value)
                   : static_cast<uint32_t>(Value * 255 / ((1UL << Bits) - 1));
}

}  // namespace

TRetainedWindow::TRetainedWindow(const std::string& DisplayName, TWindowId Window) {
  FDisplay = XOpenDisplay(DisplayName.c_str());
  if (FDisplay == nullptr)
    throw std::runtime_error("cannot open display " + DisplayName);
  XSetErrorHandler(IgnoreError);
  int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 2;
  // Naming the pixmap came with version 0.2.
  if (!XCompositeQueryExtension(FDisplay, &EventBase, &ErrorBase) ||
      !XCompositeQueryVersion(FDisplay, &Major, &Minor) || (Major == 0 && Minor < 2)) {
    XCloseDisplay(FDisplay);
    throw std::runtime_error("the X server has no Composite extension 0.2");
  }
  XCompositeRedirectWindow(FDisplay, Window, CompositeRedirectAutomatic);
  FPixmap = XCompositeNameWindowPixmap(FDisplay, Window);
  XSync(FDisplay, False);
}

TRetainedWindow::~TRetainedWindow() {
  XCloseDisplay(FDisplay);
}

TPicture TRetainedWindow::Capture(const TRect& Area) {
  XImage* Image =
      XGetImage(FDisplay, FPixmap, Area.Left, Area.Top, static_cast<unsigned>(Area.Width),
                static_cast<unsigned>(Area.Height), AllPlanes, ZPixmap);
  if (Image == nullptr)
    return {};
  const Visual* Default = DefaultVisual(FDisplay, DefaultScreen(FDisplay));
  TPicture Result{Area.Width, Area.Height, {}};
  Result.Pixels.reserve(static_cast<size_t>(Area.Width) * Area.Height);
  for (int Y = 0; Y < Area.Height; ++Y)
    for (int X = 0; X < Area.Width; ++X) {
      const unsigned long Pixel = XGetPixel(Image, X, Y);
      Result.Pixels.push_back(Channel(Pixel, Default->red_mask) |
                              Channel(Pixel, Default->green_mask) << 8 |
                              Channel(Pixel, Default->blue_mask) << 16);
    }
  XDestroyImage(Image);
  return Result;
}
