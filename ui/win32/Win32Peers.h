// The Win32 back end: what its parts share.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "Backend.h"

namespace Win32 {

inline constexpr wchar_t FormClassName[] = L"TForm";
inline constexpr wchar_t PaintBoxClassName[] = L"TPaintBox";

std::wstring Widen(std::string_view Utf8);
std::string Narrow(std::wstring_view Wide);
// The system's words for GetLastError's code.
std::string LastErrorText();

HINSTANCE Instance();
// The font the system uses in message boxes, at a DPI: what native buttons are drawn with.
// Made on first use and kept until Finalize.
HFONT MessageFont(int Dpi);

// The stored description's unit (the component layer's): at this DPI one pixel of it is one
// pixel of the screen.
using ::DesignDpi;
// A child's place and size as the stored description gives them.
struct TDesignBounds {
  int Left, Top, Width, Height;
};
// Scaled to a DPI, rounded as Windows rounds (MulDiv): places and sizes each on their own.
int Scale(int Value, int Dpi);
RECT Scale(const TDesignBounds& Bounds, int Dpi);
// The DPI a window is shown at; the system's where Windows knows only that.
int WindowDpi(HWND Window);
// The outer size of a window of that style whose client area has that size, at a DPI.
SIZE OuterSize(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExStyle, int Dpi);
HFONT CreateMessageFont(int Dpi);
// A top-level window's frame as it is seen (DWM's extended frame bounds), or its rectangle
// where there is no DWM.
RECT VisibleFrame(HWND Window);
// For a top-level window, on WM_NCCREATE.
void EnableNonClientScaling(HWND Window);

// Hands a window's messages to the peer given to CreateWindowExW as its creation parameter.
// Before WM_NCCREATE, and once the peer has let go of the window, the system's handling does.
template <class TPeer>
LRESULT CALLBACK PeerWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    const auto* Create = reinterpret_cast<const CREATESTRUCTW*>(LParam);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
  }
  auto* Peer = reinterpret_cast<TPeer*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Peer == nullptr || Peer->Handle() == nullptr)
    return DefWindowProcW(Window, Message, WParam, LParam);
  return Peer->WindowProc(Message, WParam, LParam);
}

LRESULT CALLBACK FormWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
LRESULT CALLBACK PaintBoxWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

// WM_GETOBJECT for a drawing area: an image named by the window's text, for MSAA and UI
// Automation clients; nothing where the system's answer will do.
std::optional<LRESULT> AnswerImageObject(HWND Window, WPARAM WParam, LPARAM LParam);
// A form's alert object, whose name is what it last announced (EVENT_SYSTEM_ALERT names it).
inline constexpr LONG AnnouncementObjectId = 1;
std::optional<LRESULT> AnswerAnnouncementObject(HWND Window, WPARAM WParam, LPARAM LParam,
                                                const std::wstring& Text);
// Has screen readers say Text, politely: MSAA's alert event and UI Automation's notification.
void Announce(HWND Window, const std::wstring& Text);

// Top-level windows whose keyboard navigation (Tab, Space and Enter on buttons) the loop
// hands to IsDialogMessage.
void AddDialogWindow(HWND Window);
void RemoveDialogWindow(HWND Window);

}  // namespace Win32

// Implemented by the Win32 form peer, so that children can find the window they live in.
class TWin32FormHolder {
 public:
  virtual ~TWin32FormHolder() = default;
  virtual HWND Handle() = 0;
  // The control that gets the focus back whenever the form is activated.
  virtual void SetFocusedControl(HWND Control) = 0;
  // Places a child (and gives it the font, if it shows text) at the form's DPI now and
  // whenever that changes.
  virtual void AddChild(HWND Child, const Win32::TDesignBounds& Bounds, bool UsesFont) = 0;
  virtual void RemoveChild(HWND Child) = 0;
};

TWin32FormHolder& FormHolder(Backend::TFormPeer& Parent);
