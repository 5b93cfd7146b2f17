// What a window last showed, kept after it has gone. The X server is asked to draw the
// window into a pixmap of its own and to copy that to the screen itself (Composite,
// automatic redirection: the screen shows the same), and that pixmap, once named, outlives
// the window with its last contents.
#pragma once

#include <string>

#include "Picture.h"
#include "XServer.h"

class TRetainedWindow {
 public:
  // Throws std::runtime_error when the server cannot do it. Window must be mapped.
  TRetainedWindow(const std::string& DisplayName, TWindowId Window);
  ~TRetainedWindow();
  TRetainedWindow(const TRetainedWindow&) = delete;
  TRetainedWindow& operator=(const TRetainedWindow&) = delete;

  // The window's contents in this rectangle of it: now, or as it last was once it has gone.
  TPicture Capture(const TRect& Area);

 private:
  // A connection of its own: the redirection and the pixmap end with it.
  _XDisplay* FDisplay = nullptr;
  unsigned long FPixmap = 0;
};
