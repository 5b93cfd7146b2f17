// The conformance suite's driver for Win32 (Win32WindowDriver.cpp): the window as the system
// sees it, found by its title, read with the Windows API (window rectangles, classes, the
// pixels in the window), pressed with messages and keys. The Windows build's own cases reach
// the windows it found through Win32WindowOf, and use the helpers below.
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

struct TWin32Window {
  // Null until the driver is attached.
  HWND Window = nullptr;
  HWND Button = nullptr;
  HWND Area = nullptr;
};

// The windows of the driver MakeWindowDriver gave.
const TWin32Window& Win32WindowOf(const TWindowDriver& Driver);
