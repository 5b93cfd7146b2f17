// The Win32 back end: what its parts share.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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
// The font the system uses in message boxes: what native buttons are drawn with.
HFONT MessageFont();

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
};

TWin32FormHolder& FormHolder(Backend::TFormPeer& Parent);
