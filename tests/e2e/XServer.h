// A private Xvfb server and what the test asks of it through Xlib.
#pragma once

#include <array>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Picture.h"
#include "Process.h"

// Xvfb on a display number it picks itself, gone when this object goes.
class TXvfb {
 public:
  // Throws std::runtime_error when the server does not come up.
  TXvfb(const std::string& Executable, const std::string& LogPath,
        const std::string& Screen = "1280x1024x24");
  ~TXvfb();
  const std::string& DisplayName() const { return FDisplayName; }

 private:
  std::unique_ptr<TProcess> FServer;
  std::string FDisplayName;
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// An X window id. Xlib itself stays out of this header: its macros (None, Below,
// InputFocus, Status, ...) clash with ordinary names.
using TWindowId = unsigned long;
struct _XDisplay;

// One Xlib connection. X errors (say, a window that went away while being looked at) are
// ignored rather than fatal.
class TXConnection {
 public:
  // Throws std::runtime_error when the display cannot be opened.
  explicit TXConnection(const std::string& DisplayName);
  ~TXConnection();
  TXConnection(const TXConnection&) = delete;
  TXConnection& operator=(const TXConnection&) = delete;

  // Why the screen cannot be captured as 24-bit TrueColor, or an empty string.
  std::string VisualProblem() const;

  // A mapped top-level window with this title (WM_NAME or _NET_WM_NAME).
  std::optional<TWindowId> FindTopLevel(const std::string& Title);
  // The top-left corner of the window's client area, in screen coordinates.
  TPoint ClientOrigin(TWindowId Window);
  TPoint ClientSize(TWindowId Window);
  bool IsMapped(TWindowId Window);
  bool HasProtocol(TWindowId Window, const char* Protocol);
  // Sends what a window manager sends when the user closes the window.
  void SendDeleteWindow(TWindowId Window);
  // Destroys the window as another client (xkill and its like) may.
  void DestroyWindow(TWindowId Window);
  // The frame a window manager put around the window (_NET_FRAME_EXTENTS): left, right, top,
  // bottom; nothing before it has.
  std::optional<std::array<long, 4>> FrameExtents(TWindowId Window);
  // A panel along the screen's bottom edge, Height tall, that reserves it (a dock with a
  // strut), as a desktop's task bar does; the window manager takes it off the work area.
  TWindowId MapBottomPanel(int Height);
  // The work area the window manager announces (_NET_WORKAREA on the root), if it does.
  std::optional<TRect> WorkArea();
  // Whether a window manager runs on the screen (_NET_SUPPORTING_WM_CHECK on the root).
  bool HasWindowManager();
  // Where the pointer is, in screen coordinates.
  TPoint Pointer();
  // Where the X input focus is, said from this window's point of view.
  std::string DescribeInputFocus(TWindowId Window);
  // What the screen shows in this rectangle of the window's client area.
  TPicture CaptureClient(TWindowId Window, const TRect& Area);

 private:
  _XDisplay* FDisplay = nullptr;
  TWindowId FRoot = 0;
};

// Whether X is an X display that nothing answers on.
bool DisplayIsAbsent(const std::string& Name);
