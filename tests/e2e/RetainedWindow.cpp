/*
 * Keeps a window's contents readable through a named Composite pixmap. The constructor opens its
 * own connection, checks the extension, redirects the window and names its pixmap; Capture then
 * reads from the pixmap and not from the window.
 */
#include "RetainedWindow.h"

#include "XImagePicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <stdexcept>

namespace {

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

TRetainedWindow::TRetainedWindow(const std::string& DisplayName, TWindowId Window) {
  FDisplay = XOpenDisplay(DisplayName.c_str());
  if (FDisplay == nullptr)
    throw std::runtime_error("cannot open display " + DisplayName);
  // Xlib's default handler ends the process on an X error. The replacement holds for the whole
  // process, not just for this connection.
  XSetErrorHandler(IgnoreError);
  int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 2;
  // Naming the pixmap came with version 0.2.
  if (!XCompositeQueryExtension(FDisplay, &EventBase, &ErrorBase) ||
      !XCompositeQueryVersion(FDisplay, &Major, &Minor) || (Major == 0 && Minor < 2)) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    XCloseDisplay(FDisplay);
    throw std::runtime_error("the X server has no Composite extension 0.2");
  }
  XCompositeRedirectWindow(FDisplay, Window, CompositeRedirectAutomatic);
  FPixmap = XCompositeNameWindowPixmap(FDisplay, Window);
  // Xlib buffers requests; the sync makes the server carry them out before the constructor
  // returns, while the window is still there.
  XSync(FDisplay, False);
}

TRetainedWindow::~TRetainedWindow() {
  XCloseDisplay(FDisplay);
}

TPicture TRetainedWindow::Capture(const TRect& Area) {
  XImage* Image =
      XGetImage(FDisplay, FPixmap, Area.Left, Area.Top, static_cast<unsigned>(Area.Width),
                static_cast<unsigned>(Area.Height), AllPlanes, ZPixmap);
  return TakePicture(FDisplay, Image, Area.Width, Area.Height);
}
