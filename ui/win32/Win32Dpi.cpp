// The Win32 back end: the screen's scale. The stored description is in 96-DPI units; on a
// screen of another DPI the form scales it. What Windows 10 added for this is looked up when
// first needed, so that the program still runs on Windows 7, which has one DPI for all screens.
#include "Win32Peers.h"

namespace {

template <class TFunction>
TFunction* User32Function(const char* Name) {
  const HMODULE User32 = GetModuleHandleW(L"user32.dll");
  return reinterpret_cast<TFunction*>(reinterpret_cast<void*>(GetProcAddress(User32, Name)));
}

using TGetDpiForWindow = UINT WINAPI(HWND);
using TAdjustWindowRectExForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
using TSystemParametersInfoForDpi = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
using TEnableNonClientDpiScaling = BOOL WINAPI(HWND);

// What the process was started with; the only DPI there is before Windows 8.1.
int SystemDpi() {
  const HDC Screen = GetDC(nullptr);
  const int Dpi = Screen != nullptr ? GetDeviceCaps(Screen, LOGPIXELSY) : 0;
  if (Screen != nullptr)
    ReleaseDC(nullptr, Screen);
  return Dpi > 0 ? Dpi : Win32::DesignDpi;
}

}  // namespace

namespace Win32 {

int Scale(int Value, int Dpi) {
  return MulDiv(Value, Dpi, DesignDpi);
}

RECT Scale(const TDesignBounds& Bounds, int Dpi) {
  const int Left = Scale(Bounds.Left, Dpi);
  const int Top = Scale(Bounds.Top, Dpi);
  return {Left, Top, Left + Scale(Bounds.Width, Dpi), Top + Scale(Bounds.Height, Dpi)};
}

int WindowDpi(HWND Window) {
  static auto* const GetDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (GetDpiForWindow != nullptr)
    if (const UINT Dpi = GetDpiForWindow(Window); Dpi != 0)
      return static_cast<int>(Dpi);
  return SystemDpi();
}

SIZE OuterSize(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExStyle, int Dpi) {
  static auto* const AdjustForDpi =
      User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  RECT Outer{0, 0, ClientWidth, ClientHeight};
  if (AdjustForDpi == nullptr || !AdjustForDpi(&Outer, Style, FALSE, ExStyle, Dpi))
    AdjustWindowRectEx(&Outer, Style, FALSE, ExStyle);
  return {Outer.right - Outer.left, Outer.bottom - Outer.top};
}

HFONT CreateMessageFont(int Dpi) {
  static auto* const ParametersForDpi =
      User32Function<TSystemParametersInfoForDpi>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof Metrics;
  HFONT Font = nullptr;
  if (ParametersForDpi != nullptr &&
      ParametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0, Dpi)) {
    Font = CreateFontIndirectW(&Metrics.lfMessageFont);
  } else if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0)) {
    // The system's metrics are for the system's DPI.
    Metrics.lfMessageFont.lfHeight = MulDiv(Metrics.lfMessageFont.lfHeight, Dpi, SystemDpi());
    Font = CreateFontIndirectW(&Metrics.lfMessageFont);
  }
  return Font;
}

RECT VisibleFrame(HWND Window) {
  using TDwmGetWindowAttribute = HRESULT WINAPI(HWND, DWORD, void*, DWORD);
  constexpr DWORD ExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS, Windows Vista
  // From the system folder only; not imported, so that the program starts without it.
  static auto* const GetAttribute = [] {
    const HMODULE Dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return Dwm == nullptr ? nullptr
                          : reinterpret_cast<TDwmGetWindowAttribute*>(reinterpret_cast<void*>(
                                GetProcAddress(Dwm, "DwmGetWindowAttribute")));
  }();
  RECT Frame{};
  if (GetAttribute != nullptr &&
      SUCCEEDED(GetAttribute(Window, ExtendedFrameBounds, &Frame, sizeof Frame)) &&
      Frame.right > Frame.left && Frame.bottom > Frame.top)
    return Frame;
  GetWindowRect(Window, &Frame);
  return Frame;
}

void EnableNonClientScaling(HWND Window) {
  // Per-Monitor V2 scales the title bar and frame by itself; the first per-monitor mode of
  // Windows 10 does so only when asked, while the window is being made.
  static auto* const Enable =
      User32Function<TEnableNonClientDpiScaling>("EnableNonClientDpiScaling");
  if (Enable != nullptr)
    Enable(Window);
}

}  // namespace Win32
