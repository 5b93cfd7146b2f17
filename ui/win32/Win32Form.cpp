// The Win32 back end: the form's window and the push button.
#include <algorithm>
#include <vector>

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "Win32Peers.h"

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Lets IsDialogMessage move the focus through the form's controls.
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT;
// Clear of IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Escape.
constexpr int FirstControlId = 100;
// Per-Monitor V2 asks a window its size at a new DPI before it suggests a rectangle.
constexpr UINT GetDpiScaledSizeMessage = 0x02E4;  // WM_GETDPISCALEDSIZE, Windows 10 1703

class TWin32FormPeer : public Backend::TFormPeer, public TWin32FormHolder {
 public:
  explicit TWin32FormPeer(TForm& Form) : FForm(Form) {
    // The stored Left and Top place the window's outer corner on the screen, unscaled; the
    // size is the client area's, scaled to the DPI of the screen the window is on.
    const SIZE Design = OuterSize(Win32::DesignDpi);
    FHandle = CreateWindowExW(FormExStyle, Win32::FormClassName, Win32::Widen(Form.Caption).c_str(),
                              FormStyle, Form.Left, Form.Top, Design.cx, Design.cy, nullptr,
                              nullptr, Win32::Instance(), this);
    if (FHandle == nullptr)
      throw Exception("cannot create the window of " + Form.Name + ": " + Win32::LastErrorText());
    FDpi = FLayoutDpi = Win32::WindowDpi(FHandle);
    if (FDpi != Win32::DesignDpi) {
      const SIZE Scaled = OuterSize(FDpi);
      SetWindowPos(FHandle, nullptr, 0, 0, Scaled.cx, Scaled.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Win32::AddDialogWindow(FHandle);
  }

  ~TWin32FormPeer() override {
    Win32::RemoveDialogWindow(FHandle);
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }

  std::optional<TScreenRect> WorkAreaAt(TScreenPoint At) const override {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    const HMONITOR Monitor = MonitorFromPoint({At.X, At.Y}, MONITOR_DEFAULTTONEAREST);
    if (Monitor == nullptr || !GetMonitorInfoW(Monitor, &Info))
      return std::nullopt;
    const RECT& Work = Info.rcWork;
    return TScreenRect{Work.left, Work.top, Work.right - Work.left, Work.bottom - Work.top};
  }
  // The frame as it is seen: on Windows 10 and 11 the window's rectangle holds invisible
  // resize borders too, which would lift a window that fits, and leave a gap at the edge.
  TScreenSize OuterSize() const override {
    const RECT Outer = Win32::VisibleFrame(FHandle);
    return {Outer.right - Outer.left, Outer.bottom - Outer.top};
  }
  void MoveTo(TScreenPoint At) override {
    RECT Window{};
    GetWindowRect(FHandle, &Window);
    const RECT Visible = Win32::VisibleFrame(FHandle);
    SetWindowPos(FHandle, nullptr, At.X - (Visible.left - Window.left),
                 At.Y - (Visible.top - Window.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  int ScreenDpi() const override { return FDpi; }
  // Wine makes a window no larger than its screen.
  std::optional<TScreenSize> ClientSize() const override {
    RECT Client{};
    GetClientRect(FHandle, &Client);
    return TScreenSize{Client.right, Client.bottom};
  }
  int LayoutDpi() const override { return FLayoutDpi; }
  void LayOutAt(int Dpi) override {
    FLayoutDpi = Dpi;
    const SIZE Outer = OuterSize(FDpi);
    SetWindowPos(FHandle, nullptr, 0, 0, Outer.cx, Outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const TChild& Child : FChildren)
      Place(Child);
  }

  void Show() override { ShowWindow(FHandle, SW_SHOWNORMAL); }
  void Announce(const std::string& Text) override {
    FAnnouncement = Win32::Widen(Text);
    Win32::Announce(FHandle, FAnnouncement);
  }
  void Close() override { SendMessageW(FHandle, WM_CLOSE, 0, 0); }

  HWND Handle() override { return FHandle; }
  void SetFocusedControl(HWND Control) override {
    FFocused = Control;
    if (GetActiveWindow() == FHandle)
      SetFocus(Control);
  }

  void AddChild(HWND Child, const Win32::TDesignBounds& Bounds, bool UsesFont) override {
    FChildren.push_back({Child, Bounds, UsesFont});
    Place(FChildren.back());
  }
  void RemoveChild(HWND Child) override {
    std::erase_if(FChildren, [Child](const TChild& C) { return C.Handle == Child; });
  }

  int NextControlId() { return FNextControlId++; }

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
      case WM_COMMAND:
        if (HIWORD(WParam) == BN_CLICKED && LParam != 0) {
          auto* Button = reinterpret_cast<TButton*>(
              GetWindowLongPtrW(reinterpret_cast<HWND>(LParam), GWLP_USERDATA));
          if (Button != nullptr)
            Button->Press();
          return 0;
        }
        break;
      case WM_CLOSE:
        // The window stays until the form is destroyed; closing hides it and tells the form.
        ShowWindow(FHandle, SW_HIDE);
        Application->DispatchEvent([this] { FForm.DoClose(); });
        return 0;
      case WM_ACTIVATE:
        // Left to itself the window would take the focus from its control on every activation.
        if (LOWORD(WParam) == WA_INACTIVE) {
          if (const HWND Focus = GetFocus(); Focus != nullptr && IsChild(FHandle, Focus))
            FFocused = Focus;
        } else if (FFocused != nullptr && !HIWORD(WParam)) {
          SetFocus(FFocused);
          return 0;
        }
        break;
      case WM_SETFOCUS:
        if (FFocused != nullptr) {
          SetFocus(FFocused);
          return 0;
        }
        break;
      case DM_GETDEFID:
        // IsDialogMessage presses the default button on Enter: as in dialogs, the focused
        // push button is the default one.
        if (const HWND Focus = GetFocus(); Focus != nullptr && IsChild(FHandle, Focus) &&
                                           (SendMessageW(Focus, WM_GETDLGCODE, 0, 0) &
                                            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
          return MAKELRESULT(GetDlgCtrlID(Focus), DC_HASDEFID);
        return 0;
      case WM_GETOBJECT:
        if (const auto Answer =
                Win32::AnswerAnnouncementObject(FHandle, WParam, LParam, FAnnouncement))
          return *Answer;
        break;
      case GetDpiScaledSizeMessage:
        return ScaledSize(static_cast<int>(WParam), *reinterpret_cast<SIZE*>(LParam));
      case WM_DPICHANGED: {
        // The window has moved to a screen of another scale: Windows suggests where it goes.
        FDpi = FLayoutDpi = HIWORD(WParam);
        const RECT& Suggested = *reinterpret_cast<const RECT*>(LParam);
        SetWindowPos(FHandle, nullptr, Suggested.left, Suggested.top,
                     Suggested.right - Suggested.left, Suggested.bottom - Suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        for (const TChild& Child : FChildren)
          Place(Child);
        return 0;
      }
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
  }

 private:
  struct TChild {
    HWND Handle;
    Win32::TDesignBounds Bounds;
    bool UsesFont;
  };

  // At the screen's DPI, the client area laid out at the form's.
  SIZE OuterSize(int Dpi) const {
    const int Layout = Dpi == FDpi ? FLayoutDpi : Dpi;
    return Win32::OuterSize(Win32::Scale(FForm.ClientWidth, Layout),
                            Win32::Scale(FForm.ClientHeight, Layout), FormStyle, FormExStyle, Dpi);
  }

  // The stored size stays exact at the new DPI; a size the user chose scales with it.
  BOOL ScaledSize(int NewDpi, SIZE& Size) const {
    if (IsIconic(FHandle) || IsZoomed(FHandle))
      return FALSE;
    RECT Client;
    GetClientRect(FHandle, &Client);
    if (Client.right == Win32::Scale(FForm.ClientWidth, FLayoutDpi) &&
        Client.bottom == Win32::Scale(FForm.ClientHeight, FLayoutDpi)) {
      Size = OuterSize(NewDpi);
    } else {
      Size = Win32::OuterSize(MulDiv(Client.right, NewDpi, FLayoutDpi),
                              MulDiv(Client.bottom, NewDpi, FLayoutDpi), FormStyle, FormExStyle,
                              NewDpi);
    }
    return TRUE;
  }

  void Place(const TChild& Child) const {
    const RECT R = Win32::Scale(Child.Bounds, FLayoutDpi);
    SetWindowPos(Child.Handle, nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (Child.UsesFont)
      SendMessageW(Child.Handle, WM_SETFONT,
                   reinterpret_cast<WPARAM>(Win32::MessageFont(FLayoutDpi)), TRUE);
  }

  TForm& FForm;
  HWND FHandle = nullptr;
  HWND FFocused = nullptr;
  // The screen's, and the one the client area is laid out at: lower where the window would
  // not fit the work area at the screen's.
  int FDpi = Win32::DesignDpi;
  int FLayoutDpi = Win32::DesignDpi;
  std::vector<TChild> FChildren;
  int FNextControlId = FirstControlId;
  // What the form last had screen readers say.
  std::wstring FAnnouncement;
};

class TWin32ButtonPeer : public Backend::TWinControlPeer {
 public:
  TWin32ButtonPeer(TButton& Button, TWin32FormPeer& Form) : FForm(Form) {
    const auto Id = static_cast<INT_PTR>(Form.NextControlId());
    FHandle = CreateWindowExW(0, L"BUTTON", Win32::Widen(Button.Caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Button.Left,
                              Button.Top, Button.Width, Button.Height, Form.Handle(),
                              reinterpret_cast<HMENU>(Id), Win32::Instance(), nullptr);
    if (FHandle == nullptr)
      throw Exception("cannot create the button " + Button.Name + ": " + Win32::LastErrorText());
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Button));
    Form.AddChild(FHandle, {Button.Left, Button.Top, Button.Width, Button.Height}, true);
  }

  ~TWin32ButtonPeer() override {
    FForm.RemoveChild(FHandle);
    DestroyWindow(FHandle);
  }

  void SetFocus() override { FForm.SetFocusedControl(FHandle); }

 private:
  TWin32FormPeer& FForm;
  HWND FHandle = nullptr;
};

}  // namespace

TWin32FormHolder& FormHolder(Backend::TFormPeer& Parent) {
  return dynamic_cast<TWin32FormHolder&>(Parent);
}

namespace Win32 {

LRESULT CALLBACK FormWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE)
    EnableNonClientScaling(Window);
  return PeerWindowProc<TWin32FormPeer>(Window, Message, WParam, LParam);
}

}  // namespace Win32

namespace Backend {

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<TWin32FormPeer>(Form);
}

std::unique_ptr<TWinControlPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
  return std::make_unique<TWin32ButtonPeer>(Button, dynamic_cast<TWin32FormPeer&>(Parent));
}

}  // namespace Backend
