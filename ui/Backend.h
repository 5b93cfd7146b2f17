// The seam between the component layer and a windowing system. Exactly one back end
// (a sub-folder of ui/) implements these functions in a build; nothing else talks to
// the windowing system.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Canvas.h"
#include "WindowPlacement.h"

class TForm;
class TButton;
class TPaintBox;

namespace Backend {

class TFormPeer {
 public:
  virtual ~TFormPeer() = default;
  // The work area of the screen at a point (the screen less task bars and docks), as the
  // platform reports it; nothing where it cannot tell, and then the window stays at its
  // stored place.
  virtual std::optional<TScreenRect> WorkAreaAt(TScreenPoint) const { return std::nullopt; }
  // The window's outer size, frame included, as far as the platform knows it before the window
  // is shown.
  virtual TScreenSize OuterSize() const { return {}; }
  // Puts the window's outer top-left corner here.
  virtual void MoveTo(TScreenPoint) {}
  // The DPI of the screen where the window is, and the DPI its client area is laid out at;
  // 96 each where the platform scales the window for the program (Qt) or the back end fits
  // it itself (the page). A window too large for the work area is laid out at a lower DPI.
  virtual int ScreenDpi() const { return DesignDpi; }
  virtual int LayoutDpi() const { return DesignDpi; }
  // The lowest DPI that still gives a pixel of the layout a screen pixel at least.
  virtual int MinimumDpi() const { return DesignDpi; }
  virtual void LayOutAt(int) {}
  // The client area's size as it is, where it may differ from the layout's (a window the
  // platform made smaller to fit its screen); nothing where it is the layout's.
  virtual std::optional<TScreenSize> ClientSize() const { return std::nullopt; }
  virtual void Show() = 0;
  // Has assistive technology say this, politely (after what it is saying now).
  virtual void Announce(const std::string&) {}
  // As if the user had closed the window.
  virtual void Close() = 0;
};

// A control with a focusable window of its own.
class TWinControlPeer {
 public:
  virtual ~TWinControlPeer() = default;
  virtual void SetFocus() = 0;
};

// Keeps the drawing area's picture, shows it while it is drawn and repaints it when asked.
// Where the changes are is not kept: a flush shows the whole area.
class TPaintBoxPeer : public TCanvasTarget {
 public:
  void PixelsChanged() final {
    if (!FDirty) {
      // The first change since the last flush: the loop paints whatever is left over once it
      // runs again, and a long drawing is flushed as it goes.
      SchedulePaint();
      FDirty = true;
      FNextFlush = TClock::now() + FlushInterval;
      return;
    }
    if (TClock::now() >= FNextFlush)
      FlushDrawing();
  }

  // Puts what was drawn since the last flush on screen now, without handling any events.
  void FlushDrawing() {
    if (!FDirty)
      return;
    FDirty = false;
    PaintNow();
  }

 protected:
  // The picture has changed: it is to be painted once the loop runs again.
  virtual void SchedulePaint() = 0;
  // Paints the whole picture on screen now.
  virtual void PaintNow() = 0;

 private:
  using TClock = std::chrono::steady_clock;
  // How often a long drawing reaches the screen: about the rate of a display.
  static constexpr auto FlushInterval = std::chrono::milliseconds(16);

  bool FDirty = false;
  TClock::time_point FNextFlush;
};

// Connects to the windowing system. If that fails it reports why and ends the process
// with status 1.
void Initialize();
// Releases the windowing system; the layer has destroyed every peer before.
void Finalize();

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form);
std::unique_ptr<TWinControlPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent);
std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent);

// Dispatches events on the calling thread until QuitLoop.
void RunLoop();
void QuitLoop();
// Handles what is pending now, without waiting; for tests and for callers that must
// let the window system catch up.
void ProcessPendingEvents();

// The default report of an exception that escaped an event handler.
void ShowException(const std::string& Message);
// Reports a fault that leaves the program unable to go on, and ends it with status 1.
[[noreturn]] void FatalError(const std::string& Message);

// A resource embedded in the executable at build time, by name.
std::optional<std::string_view> FindResourceData(std::string_view Name);

}  // namespace Backend
