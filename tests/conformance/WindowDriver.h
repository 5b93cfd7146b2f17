// What the conformance suite asks of a back end: a window of the program's as the windowing
// system has it, pressed, keyed, read back and asked about. Each back end's tests implement
// it once (tests/QtWindowDriver.cpp, tests/win32/Win32WindowDriver.cpp) and MakeWindowDriver
// gives theirs; the cases (MainWindowCases.cpp, PlacementCases.cpp) are the same for all.
//
// Sizes and places are in the back end's own pixels: Scaled() turns a value of the
// description (96-DPI units) into them. Boxes of the children are in the client area's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TForm;

struct TDriverRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TDriverRect&) const = default;
};
inline std::ostream& operator<<(std::ostream& Out, const TDriverRect& R) {
  return Out << "(" << R.Left << ", " << R.Top << ")-(" << R.Right << ", " << R.Bottom << ")";
}

// What the screen shows of a part of the window, in device pixels, each 0x00BBGGRR.
struct TCapture {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// A message the program showed the user in a box of its own (a message box on Windows).
struct TShownMessage {
  std::string Caption, Text;
  bool OwnedByTheWindow = false;
};

// The parts of the window a query can be about.
enum class TWindowPart { Window, Button, Area };

// Which of a driver's three handles a part names.
template <class THandle>
THandle PartOf(TWindowPart Part, THandle Window, THandle Button, THandle Area) {
  switch (Part) {
    case TWindowPart::Window:
      return Window;
    case TWindowPart::Button:
      return Button;
    case TWindowPart::Area:
      return Area;
  }
  return THandle{};
}

class TWindowDriver {
 public:
  virtual ~TWindowDriver() = default;

  // Finds the window of Form, shown already, by its caption, with its Draw button and, where it
  // has one, its drawing area; false without the window or the button.
  virtual bool Attach(const TForm& Form) = 0;
  virtual bool Found(TWindowPart Part) const = 0;
  // Whether the window found is gone from the windowing system (once its form is deleted).
  virtual bool WindowGone() const = 0;
  // Handles whatever the windowing system has queued, and returns.
  virtual void ProcessEvents() = 0;

  // Value (96-DPI units) in the back end's pixels, rounded as the system rounds; and a value in
  // the back end's pixels in the screen's device pixels, which captures are in.
  virtual int Scaled(int Value) const = 0;
  virtual int DevicePixels(int Value) const { return Value; }
  // What the run was started for, when it says (the DPI Wine was set to, say); printed.
  virtual std::string Describe() const = 0;

  // The window's outer rectangle on the screen, its client area (at 0, 0), a child's box.
  virtual TDriverRect OuterBounds() const = 0;
  virtual TDriverRect ClientBounds() const = 0;
  virtual TDriverRect Bounds(TWindowPart Child) const = 0;
  // The work area of the screen the window is on: the screen less task bars and docks.
  virtual TDriverRect WorkArea() const = 0;
  // A part's rectangle on the screen, and whether a click at its centre would reach it.
  virtual TDriverRect ScreenBounds(TWindowPart Part) const = 0;
  virtual bool ReachedAtItsCentre(TWindowPart Part) const = 0;
  virtual int ChildCount() const = 0;
  virtual bool HasFocus(TWindowPart Part) const = 0;
  virtual bool IsShown() const = 0;
  virtual std::string Title() const = 0;
  virtual std::string ButtonText() const = 0;
  // The colour the window's background is drawn in by the system, where the driver knows it.
  virtual std::optional<std::uint32_t> FaceColour() const { return std::nullopt; }
  // What an accessibility client is told of a part: its name and its role, in the back end's
  // terms. Nothing where the driver cannot ask yet: the cases about it are then skipped.
  virtual std::optional<std::string> AccessibleName(TWindowPart) const { return std::nullopt; }
  virtual std::optional<std::string> AccessibleRole(TWindowPart) const { return std::nullopt; }
  // What the window has had an accessibility client told to say since Attach, in order;
  // nothing where the driver cannot listen: the case about it is then skipped.
  virtual std::optional<std::vector<std::string>> Announcements() const { return std::nullopt; }

  // Presses Draw with the mouse and lets the window show what came of it.
  virtual void Click() = 0;
  // Sends a key of window.json's keysOnTheButton by name, pressed and released, as the system
  // delivers it to the window with the focus; returns at once.
  virtual void PressKey(const std::string& Name) = 0;
  // The key held down: pressed, then Repeats repeats as the system sends them, then released.
  virtual void HoldKey(const std::string& Name, int Repeats) = 0;
  // Puts a click on Draw and a press of Space in the queue, behind whatever runs now.
  virtual void QueueClickAndSpace() = 0;

  virtual void Hide() = 0;
  virtual void Show() = 0;
  // A new size, in description units, as a user drags the frame: the outer size where the
  // system sizes windows by their frame (Win32), else the client area's (Qt).
  virtual void Resize(int Width, int Height) = 0;
  virtual void MinimizeAndRestore() = 0;
  // Asks the system to repaint the drawing area now.
  virtual void RepaintArea() = 0;
  // Calls OnPaint each time the drawing area paints, until called again with nothing.
  virtual void WatchAreaPaints(std::function<void()> OnPaint) = 0;

  virtual TCapture CaptureClient() const = 0;
  virtual TCapture CaptureArea() const = 0;

  // Asks the window to close as the user would, once the loop runs.
  virtual void QueueClose() = 0;
  // Runs the program's loop (Application->Run) until it ends, or for Seconds at most, and then
  // ends it: whether it ended by itself.
  virtual bool RunLoop(int Seconds) = 0;
  // Runs the loop on the attached window: presses Draw Clicks times, each once the last was
  // handled (and whatever it showed answered), then closes the window; what it showed.
  virtual std::vector<TShownMessage> ClickThenClose(int Clicks) = 0;
  // Whether the program shows a handler's exception to the user (besides reporting it on the
  // standard error): the suite expects each in a message then, captioned ProgramTitle().
  virtual bool ShowsExceptions() const = 0;
  virtual std::string ProgramTitle() const { return {}; }
};

// The driver of the back end this test program is built for.
std::unique_ptr<TWindowDriver> MakeWindowDriver();
