// The conformance suite's driver for Win32: the window as the system sees it, found by its
// title, read with the Windows API (window rectangles, classes, the pixels in the window),
// pressed with messages and keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "WindowDriver.h"

// After the program's headers: windows.h renames names such as CreateWindow by macro.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

std::wstring TextOf(HWND Window);
std::wstring ClassOf(HWND Window);
std::vector<HWND> ChildrenOf(HWND Parent);
// A child's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND Child);
SIZE ClientSize(HWND Window);
int DpiOf(HWND Window);
// The stored description is in 96-DPI units; at another DPI each value scales on its own,
// rounded as Windows rounds.
int Scaled(int Value, int Dpi);
// What the window shows, read back from its device context.
TCapture Capture(HWND Window);

// Answers every message box of this thread with OK, keeping what they said. The timer runs in
// whatever loop is current: ours or the message box's own.
class TMessageBoxCloser {
 public:
  struct TSeen {
    std::wstring Caption, Text;
    HWND Owner;
  };

  TMessageBoxCloser();
  ~TMessageBoxCloser();
  TMessageBoxCloser(const TMessageBoxCloser&) = delete;
  TMessageBoxCloser& operator=(const TMessageBoxCloser&) = delete;

  const std::vector<TSeen>& Seen() const { return FSeen; }
  // Called on every tick, before the boxes are looked for.
  std::function<void()> OnTick;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

  static inline TMessageBoxCloser* Instance = nullptr;
  UINT_PTR FTimer = 0;
  std::vector<TSeen> FSeen;
};

class TWin32WindowDriver : public TWindowDriver {
 public:
  ~TWin32WindowDriver() override;

  bool Attach(const TForm& Form) override;
  bool Found(TWindowPart Which) const override { return Part(Which) != nullptr; }
  bool WindowGone() const override { return !IsWindow(Window); }
  void ProcessEvents() override;
  int Scaled(int Value) const override { return ::Scaled(Value, DpiOf(Window)); }
  std::string Describe() const override;

  TDriverRect OuterBounds() const override;
  TDriverRect ClientBounds() const override;
  TDriverRect Bounds(TWindowPart Child) const override;
  TDriverRect WorkArea() const override;
  TDriverRect ScreenBounds(TWindowPart Which) const override;
  bool ReachedAtItsCentre(TWindowPart Which) const override;
  int ChildCount() const override { return static_cast<int>(ChildrenOf(Window).size()); }
  bool HasFocus(TWindowPart Which) const override { return GetFocus() == Part(Which); }
  bool IsShown() const override { return IsWindowVisible(Window); }
  std::string Title() const override;
  std::string ButtonText() const override;
  std::optional<std::uint32_t> FaceColour() const override;

  void Click() override;
  void PressKey(const std::string& Name) override;
  void HoldKey(const std::string& Name, int Repeats) override;
  void QueueClickAndSpace() override;

  void Hide() override;
  void Show() override;
  void Resize(int Width, int Height) override;
  void MinimizeAndRestore() override;
  void RepaintArea() override;
  void WatchAreaPaints(std::function<void()> OnPaint) override;

  TCapture CaptureClient() const override { return Capture(Window); }
  TCapture CaptureArea() const override { return Capture(Area); }

  void QueueClose() override;
  bool RunLoop(int Seconds) override;
  std::vector<TShownMessage> ClickThenClose(int Clicks) override;
  bool ShowsExceptions() const override { return true; }
  std::string ProgramTitle() const override { return "juliaset_win32_gui_test"; }

  // Null until attached.
  HWND Window = nullptr;
  HWND Button = nullptr;
  HWND Area = nullptr;

 private:
  HWND Part(TWindowPart Which) const;
  // Keys go to the window under the pointer while no window manager gives the focus.
  void PointAtTheWindow() const;
  std::function<void()> FOnPaint;
};
