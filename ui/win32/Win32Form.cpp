// The Win32 back end: the form's window and the push button.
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

class TWin32FormPeer : public Backend::TFormPeer, public TWin32FormHolder {
 public:
  explicit TWin32FormPeer(TForm& Form) : FForm(Form) {
    // The stored Left and Top place the window's outer corner; the size is the client area's.
    RECT Outer{0, 0, Form.ClientWidth, Form.ClientHeight};
    AdjustWindowRectEx(&Outer, FormStyle, FALSE, FormExStyle);
    FHandle = CreateWindowExW(FormExStyle, Win32::FormClassName, Win32::Widen(Form.Caption).c_str(),
                              FormStyle, Form.Left, Form.Top, Outer.right - Outer.left,
                              Outer.bottom - Outer.top, nullptr, nullptr, Win32::Instance(), this);
    if (FHandle == nullptr)
      throw Exception("cannot create the window of " + Form.Name + ": " + Win32::LastErrorText());
    Win32::AddDialogWindow(FHandle);
  }

  ~TWin32FormPeer() override {
    Win32::RemoveDialogWindow(FHandle);
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }

  void Show() override { ShowWindow(FHandle, SW_SHOWNORMAL); }
  void Close() override { SendMessageW(FHandle, WM_CLOSE, 0, 0); }

  HWND Handle() override { return FHandle; }
  void SetFocusedControl(HWND Control) override {
    FFocused = Control;
    if (GetActiveWindow() == FHandle)
      SetFocus(Control);
  }

  int NextControlId() { return FNextControlId++; }

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
      case WM_COMMAND:
        if (HIWORD(WParam) == BN_CLICKED && LParam != 0) {
          auto* Button = reinterpret_cast<TButton*>(
              GetWindowLongPtrW(reinterpret_cast<HWND>(LParam), GWLP_USERDATA));
          if (Button != nullptr)
            Application->DispatchEvent([Button] { Button->Click(); });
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
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
  }

 private:
  TForm& FForm;
  HWND FHandle = nullptr;
  HWND FFocused = nullptr;
  int FNextControlId = FirstControlId;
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
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Win32::MessageFont()), FALSE);
  }

  ~TWin32ButtonPeer() override { DestroyWindow(FHandle); }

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
