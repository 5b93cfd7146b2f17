/*
 * Finds a form's window by its caption, acts on it with messages and keystrokes, and reads back
 * what Windows reports: bounds, text, pixels, accessible names and message boxes. Attach must come
 * first, because it fills the handles that the other methods work on. Some input is handled before
 * the method returns; the rest is queued until the caller processes events or runs the loop. The
 * timer and alert callbacks get no pointer from their caller, so they share state at file level or
 * through a static Instance. That allows one attached driver and one message box closer at a time.
 */
#include "Win32WindowDriver.h"

#include <commctrl.h>
#include <oleacc.h>

#include <chrono>
#include <stdexcept>

#include "Application.h"
#include "Backend.h"
#include "Color.h"
#include "Form.h"

namespace {

// UTF-16 to UTF-8 in two passes: the first call measures, the second writes. The length is passed
// explicitly, so no terminator is counted or stored. Empty text returns early because the
// conversion fails on a length of 0.
std::string Narrow(const std::wstring& Text) {
  if (Text.empty())
    return {};
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size,
                      nullptr, nullptr);
  return Out;
}

// The reverse of Narrow, with the same two passes and the same early return. The size is in UTF-16
// units, not bytes: a two-byte "é" becomes one unit.
std::wstring Widen(const std::string& Text) {
  if (Text.empty())
    return {};
  const int Size =
      MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size);
  return Out;
}

// Into must point to a vector of HWND. Returning TRUE keeps the enumeration going to the last
// window.
BOOL CALLBACK CollectWindow(HWND Window, LPARAM Into) {
  reinterpret_cast<std::vector<HWND>*>(Into)->push_back(Window);
  return TRUE;
}

// Top-level windows of the calling thread alone, so a message box is found when it was opened on
// the thread that asks.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> Windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&Windows));
  return Windows;
}

TDriverRect RectOf(const RECT& R) {
  return {R.left, R.top, R.right, R.bottom};
}

struct TWin32Key {
  WORD VirtualKey;
  DWORD Flags;
};

// Both Enter keys share VK_RETURN; the extended flag is what tells the keypad's from the main one.
// A name not listed throws rather than sending some other key.
TWin32Key Win32Key(const std::string& Name) {
  if (Name == "Space")
    return {VK_SPACE, 0};
  if (Name == "Return")
    return {VK_RETURN, 0};
  if (Name == "KeypadEnter")
    return {VK_RETURN, KEYEVENTF_EXTENDEDKEY};
  throw std::invalid_argument("no virtual key for " + Name);
}

// Hands WM_PAINT of the window it is installed on to the function given as its data.
LRESULT CALLBACK WatchPaint(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR,
                            DWORD_PTR Data) {
  // The function runs before the window's own procedure handles the message, so it sees the moment
  // before this paint.
  if (Message == WM_PAINT)
    (*reinterpret_cast<const std::function<void()>*>(Data))();
  return DefSubclassProc(Window, Message, WParam, LParam);
}

// EndLoop sets it and RunLoop clears it before each run. It is at file level because a timer
// procedure receives no user data.
bool LoopEndedByDeadline = false;

void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD) {
  LoopEndedByDeadline = true;
  PostQuitMessage(0);
}

}  // namespace

// Reads at most 255 characters and cuts longer text. The buffer starts zeroed, so a failed read
// gives an empty string.
std::wstring TextOf(HWND Window) {
  wchar_t Text[256] = {};
  GetWindowTextW(Window, Text, 256);
  return Text;
}

std::wstring ClassOf(HWND Window) {
  wchar_t Name[256] = {};
  GetClassNameW(Window, Name, 256);
  return Name;
}

// EnumChildWindows descends into children of children, so the result covers all descendants.
std::vector<HWND> ChildrenOf(HWND Parent) {
  std::vector<HWND> Children;
  EnumChildWindows(Parent, CollectWindow, reinterpret_cast<LPARAM>(&Children));
  return Children;
}

RECT PlaceOf(HWND Child) {
  RECT R;
  GetWindowRect(Child, &R);
  // The rectangle is mapped as two points, from screen coordinates (the null window) to the
  // parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(Child), reinterpret_cast<POINT*>(&R), 2);
  return R;
}

SIZE ClientSize(HWND Window) {
  RECT R;
  GetClientRect(Window, &R);
  // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
  return {R.right, R.bottom};
}

int DpiOf(HWND Window) {
  return static_cast<int>(GetDpiForWindow(Window));
}

// Sizes are stored for 96 DPI. MulDiv rounds to the nearest integer: 75 at 144 DPI is 112.5 and
// gives 113.
int Scaled(int Value, int Dpi) {
  return MulDiv(Value, Dpi, 96);
}

TCapture Capture(HWND Window) {
  const SIZE Size = ClientSize(Window);
  const int Width = Size.cx, Height = Size.cy;
  BITMAPINFO Info{};
  // The negative height makes the rows run from the top down, and 32 bits a pixel leaves no
  // padding between rows, so the pixels can be copied as one block.
  Info.bmiHeader = {sizeof Info.bmiHeader, Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  const HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  const HDC Memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ Old = SelectObject(Memory, Bitmap);
  const HDC Screen = GetDC(Window);
  BitBlt(Memory, 0, 0, Width, Height, Screen, 0, 0, SRCCOPY);
  ReleaseDC(Window, Screen);
  // GDI may batch its calls. The bitmap's memory must not be read directly until the copy has been
  // carried out.
  GdiFlush();
  // The pixels are copied out here because Bits belongs to the bitmap and goes with it when it is
  // deleted.
  TCapture Shown{
      Width, Height,
      std::vector<std::uint32_t>(static_cast<const std::uint32_t*>(Bits),
                                 static_cast<const std::uint32_t*>(Bits) + Width * Height)};
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(Memory, Old);
  DeleteDC(Memory);
  DeleteObject(Bitmap);
  // 0x00RRGGBB in the bitmap, 0x00BBGGRR in a capture.
  for (std::uint32_t& P : Shown.Pixels)
    P = ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
  return Shown;
}

TMessageBoxCloser::TMessageBoxCloser() {
  Instance = this;
  // With no window, the timer's messages go to this thread's queue, and whichever loop is running
  // dispatches them. A message box's own modal loop does so too, which is how a tick arrives while
  // the box blocks its caller.
  FTimer = SetTimer(nullptr, 0, 20, Tick);
}

TMessageBoxCloser::~TMessageBoxCloser() {
  KillTimer(nullptr, FTimer);
  Instance = nullptr;
}

// OnTick runs before the scan, so it sees the boxes recorded by earlier ticks, not one found in
// this tick.
void CALLBACK TMessageBoxCloser::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (Instance == nullptr)
    return;
  if (Instance->OnTick)
    Instance->OnTick();
  // #32770 is the system's class for dialogs, message boxes among them.
  for (HWND Window : ThreadWindows())
    if (ClassOf(Window) == L"#32770" && IsWindowVisible(Window)) {
      wchar_t Text[512] = {};
      // The text of a message box is the static control 0xFFFF.
      GetDlgItemTextW(Window, 0xFFFF, Text, 512);
      // Caption, text and owner are read while the box still exists; after the OK its handle is no
      // longer valid.
      Instance->FSeen.push_back({TextOf(Window), Text, GetWindow(Window, GW_OWNER)});
      // Posted, not sent: the box closes from its own loop after this tick has returned.
      PostMessageW(Window, WM_COMMAND, IDOK, 0);
    }
}

namespace {

VARIANT SelfChild() {
  VARIANT Child{};
  Child.vt = VT_I4;
  Child.lVal = CHILDID_SELF;
  return Child;
}

std::optional<std::string> AccessibleNameOf(IAccessible* Object) {
  BSTR Name = nullptr;
  if (FAILED(Object->get_accName(SelfChild(), &Name)))
    return std::nullopt;
  // A BSTR carries its own length. A call that succeeds with a null name gives an empty string,
  // which stays distinct from the nullopt of a failed call.
  const std::wstring Text(Name != nullptr ? Name : L"", Name != nullptr ? SysStringLen(Name) : 0);
  SysFreeString(Name);
  return Narrow(Text);
}

// MSAA, in this process: what a screen reader asks of a window.
IAccessible* ClientObjectOf(HWND Window) {
  // The caller owns the returned reference and must release it. Null stands both for a missing
  // window and for one that gives no object.
  IAccessible* Object = nullptr;
  if (Window == nullptr ||
      FAILED(AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&Object))))
    return nullptr;
  return Object;
}

std::string RoleName(long Role) {
  switch (Role) {
    case ROLE_SYSTEM_GRAPHIC:
      return "graphic";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "push button";
    case ROLE_SYSTEM_WINDOW:
      return "window";
    case ROLE_SYSTEM_CLIENT:
      return "client";
    default:
      // An unlisted role keeps its number, so a failed comparison shows what was found.
      return "role " + std::to_string(Role);
  }
}

// The names of the alerts (EVENT_SYSTEM_ALERT) the attached window raised, through a WinEvent
// hook out of context: they come as messages, while the driver handles events.
HWND AlertsFrom = nullptr;
// Needs no lock: an out-of-context hook calls back on the thread that set it, the one that called
// Attach.
std::vector<std::string> Alerts;

void CALLBACK OnAlert(HWINEVENTHOOK, DWORD, HWND Source, LONG Object, LONG Child, DWORD, DWORD) {
  if (Source != AlertsFrom)
    return;
  IAccessible* Alert = nullptr;
  VARIANT Which{};
  if (FAILED(AccessibleObjectFromEvent(Source, static_cast<DWORD>(Object),
                                       static_cast<DWORD>(Child), &Alert, &Which))) {
    // An alert without an object is still recorded, so it counts in Announcements.
    Alerts.push_back("(an alert no object answers for)");
    return;
  }
  Alerts.push_back(AccessibleNameOf(Alert).value_or("(no name)"));
  Alert->Release();
}

class TWin32WindowDriver : public TWindowDriver {
 public:
  // The subclass holds a pointer to FOnPaint, so it must be removed before that member dies,
  // unless the window has gone already.
  ~TWin32WindowDriver() override {
    if (FOnPaint && IsWindow(Handles.Area))
      RemoveWindowSubclass(Handles.Area, WatchPaint, 1);
    if (FAlertHook != nullptr)
      UnhookWinEvent(FAlertHook);
    AlertsFrom = nullptr;
    if (FComStarted)
      CoUninitialize();
  }

  bool Attach(const TForm& Form) override {
    // Remembered because CoUninitialize must balance a successful start and must not follow a
    // failed one.
    FComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    Alerts.clear();
    FAlertHook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, OnAlert,
                                 GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    Handles.Window = FindWindowW(nullptr, Widen(Form.Caption).c_str());
    // Any child that is not a Button is taken as the drawing area. The area may be missing: Attach
    // still succeeds, and Found tells.
    if (Handles.Window != nullptr)
      for (HWND Child : ChildrenOf(Handles.Window))
        (ClassOf(Child) == L"Button" ? Handles.Button : Handles.Area) = Child;
    AlertsFrom = Handles.Window;
    return Handles.Window != nullptr && Handles.Button != nullptr;
  }
  bool Found(TWindowPart Which) const override { return Part(Which) != nullptr; }
  bool WindowGone() const override { return !IsWindow(Handles.Window); }
  void ProcessEvents() override { Backend::ProcessPendingEvents(); }
  // The :: is needed, since this member's name hides the two-argument function.
  int Scaled(int Value) const override { return ::Scaled(Value, DpiOf(Handles.Window)); }
  std::string Describe() const override {
    return "Win32: the window at " + std::to_string(DpiOf(Handles.Window)) +
           " DPI, the system at " + std::to_string(GetDpiForSystem());
  }

  TDriverRect OuterBounds() const override { return ScreenBounds(TWindowPart::Window); }
  TDriverRect ClientBounds() const override {
    RECT R;
    GetClientRect(Handles.Window, &R);
    return RectOf(R);
  }
  TDriverRect Bounds(TWindowPart Child) const override { return RectOf(PlaceOf(Part(Child))); }
  TDriverRect WorkArea() const override {
    RECT Work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
    return RectOf(Work);
  }
  TDriverRect ScreenBounds(TWindowPart Which) const override {
    RECT R{};
    GetWindowRect(Part(Which), &R);
    return RectOf(R);
  }
  // False as well when another window covers the centre, or when the centre is off the screen.
  bool ReachedAtItsCentre(TWindowPart Which) const override {
    const TDriverRect R = ScreenBounds(Which);
    return WindowFromPoint(POINT{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}) == Part(Which);
  }
  int ChildCount() const override { return static_cast<int>(ChildrenOf(Handles.Window).size()); }
  bool HasFocus(TWindowPart Which) const override { return GetFocus() == Part(Which); }
  bool IsShown() const override { return IsWindowVisible(Handles.Window); }
  std::string Title() const override { return Narrow(TextOf(Handles.Window)); }
  std::string ButtonText() const override { return Narrow(TextOf(Handles.Button)); }
  std::optional<std::uint32_t> FaceColour() const override {
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    return RGBToColor(GetRValue(Face), GetGValue(Face), GetBValue(Face));
  }

  std::optional<std::string> AccessibleName(TWindowPart Which) const override {
    IAccessible* Object = ClientObjectOf(Part(Which));
    if (Object == nullptr)
      return std::nullopt;
    const auto Name = AccessibleNameOf(Object);
    Object->Release();
    return Name;
  }
  std::optional<std::string> AccessibleRole(TWindowPart Which) const override {
    IAccessible* Object = ClientObjectOf(Part(Which));
    if (Object == nullptr)
      return std::nullopt;
    VARIANT Role{};
    const HRESULT Got = Object->get_accRole(SelfChild(), &Role);
    // The role is a plain number in the VARIANT, so the object can be released before the result
    // is examined.
    Object->Release();
    if (FAILED(Got) || Role.vt != VT_I4)
      return std::nullopt;
    return RoleName(Role.lVal);
  }
  // Nullopt means that no hook could be set; an empty list means that no alert has arrived.
  std::optional<std::vector<std::string>> Announcements() const override {
    if (FAlertHook == nullptr)
      return std::nullopt;
    return Alerts;
  }

  void Click() override {
    // Sent, so the button's click handler has finished when this returns; the events it left
    // behind are processed next.
    SendMessageW(Handles.Button, BM_CLICK, 0, 0);
    ProcessEvents();
  }
  void PressKey(const std::string& Name) override { HoldKey(Name, 0); }
  // The repeats of a held key come as key-downs with the key already down.
  void HoldKey(const std::string& Name, int Repeats) override {
    const TWin32Key Key = Win32Key(Name);
    // Keys go to the window under the pointer while no window manager gives the focus.
    RECT R;
    GetWindowRect(Handles.Window, &R);
    SetCursorPos(R.left + 300, R.top + 200);
    // One first press, the repeats and one release: 5 repeats make 7 events, six down and one up.
    // No repeats make a plain press.
    std::vector<INPUT> Keys(static_cast<std::size_t>(Repeats) + 2);
    for (INPUT& Input : Keys) {
      Input.type = INPUT_KEYBOARD;
      Input.ki.wVk = Key.VirtualKey;
      Input.ki.dwFlags = Key.Flags;
    }
    Keys.back().ki.dwFlags |= KEYEVENTF_KEYUP;
    // The events are only queued here; the caller must process events before the button reacts.
    const UINT Sent = SendInput(static_cast<UINT>(Keys.size()), Keys.data(), sizeof(INPUT));
    if (Sent != Keys.size())
      throw std::runtime_error("SendInput sent " + std::to_string(Sent) + " of " +
                               std::to_string(Keys.size()) + " key events");
  }
  // Posts without processing, so the mouse click and the key press wait in the queue together, in
  // this order.
  void QueueClickAndSpace() override {
    const HWND Button = Handles.Button;
    const LPARAM Centre = MAKELPARAM(ClientSize(Button).cx / 2, ClientSize(Button).cy / 2);
    PostMessageW(Button, WM_LBUTTONDOWN, MK_LBUTTON, Centre);
    PostMessageW(Button, WM_LBUTTONUP, 0, Centre);
    PostMessageW(Button, WM_KEYDOWN, VK_SPACE, 1);
    // The low bit is a repeat count of 1. Bit 30 says the key was down before and bit 31 that it
    // is being released, as in a real key-up.
    PostMessageW(Button, WM_KEYUP, VK_SPACE, 1 | (1u << 30) | (1u << 31));
  }

  void Hide() override { ShowAndProcess(SW_HIDE); }
  void Show() override { ShowAndProcess(SW_SHOW); }
  void Resize(int Width, int Height) override {
    // The size is for the outer window, frame included, and is given in 96 DPI units.
    SetWindowPos(Handles.Window, nullptr, 0, 0, Scaled(Width), Scaled(Height),
                 SWP_NOMOVE | SWP_NOZORDER);
    ProcessEvents();
  }
  void MinimizeAndRestore() override {
    ShowAndProcess(SW_MINIMIZE);
    ShowAndProcess(SW_RESTORE);
  }
  void RepaintArea() override {
    // RDW_UPDATENOW paints before the call returns, without handling other queued events.
    RedrawWindow(Handles.Area, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  void WatchAreaPaints(std::function<void()> OnPaint) override {
    if (FOnPaint)
      RemoveWindowSubclass(Handles.Area, WatchPaint, 1);
    // The window is given the address of this member, not a copy of the function. An empty
    // function ends the watching.
    FOnPaint = std::move(OnPaint);
    if (FOnPaint &&
        !SetWindowSubclass(Handles.Area, WatchPaint, 1, reinterpret_cast<DWORD_PTR>(&FOnPaint)))
      throw std::runtime_error("cannot watch the drawing area's paints");
  }

  TCapture CaptureClient() const override { return Capture(Handles.Window); }
  TCapture CaptureArea() const override { return Capture(Handles.Area); }

  void QueueClose() override { PostMessageW(Handles.Window, WM_CLOSE, 0, 0); }
  bool RunLoop(int Seconds) override {
    LoopEndedByDeadline = false;
    const UINT_PTR Timer = SetTimer(nullptr, 0, static_cast<UINT>(Seconds) * 1000, EndLoop);
    Application->Run();
    // Without this, the timer could fire later and end another loop.
    KillTimer(nullptr, Timer);
    return !LoopEndedByDeadline;
  }
  // Each click's message box is modal: the next click waits until it is answered.
  std::vector<TShownMessage> ClickThenClose(int Clicks) override {
    TMessageBoxCloser Closer;
    int Clicked = 0;
    bool Closed = false;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Closer.OnTick = [&] {
      if (Closed)
        return;
      // With two clicks: nothing is awaited at first, so the first click is posted. Once its box
      // is recorded, 1 of 1 is answered and the second is posted. At 2 of 2 the window is closed.
      const bool Answered = Closer.Seen().size() >= static_cast<std::size_t>(Clicked);
      // The deadline closes the window even if a box never came, so that Run can return.
      if (std::chrono::steady_clock::now() > Deadline || (Answered && Clicked == Clicks)) {
        PostMessageW(Handles.Window, WM_CLOSE, 0, 0);
        Closed = true;
      } else if (Answered) {
        // Posted, because a sent click would hold this tick inside the modal box it opens.
        PostMessageW(Handles.Button, BM_CLICK, 0, 0);
        ++Clicked;
      }
    };
    Application->Run();
    std::vector<TShownMessage> Shown;
    for (const TMessageBoxCloser::TSeen& Seen : Closer.Seen())
      Shown.push_back({Narrow(Seen.Caption), Narrow(Seen.Text), Seen.Owner == Handles.Window});
    return Shown;
  }
  bool ShowsExceptions() const override { return true; }
  std::string ProgramTitle() const override { return "juliaset_win32_gui_test"; }

  // Not owned: the form destroys its windows, and WindowGone tells when that has happened.
  TWin32Window Handles;

 private:
  HWND Part(TWindowPart Which) const {
    return PartOf(Which, Handles.Window, Handles.Button, Handles.Area);
  }
  void ShowAndProcess(int Command) {
    ShowWindow(Handles.Window, Command);
    ProcessEvents();
  }

  std::function<void()> FOnPaint;
  HWINEVENTHOOK FAlertHook = nullptr;
  bool FComStarted = false;
};

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TWin32WindowDriver>();
}

const TWin32Window& Win32WindowOf(const TWindowDriver& Driver) {
  // The cast throws std::bad_cast for another kind of driver. The reference lasts as long as the
  // driver, and its handles are null until Attach.
  return dynamic_cast<const TWin32WindowDriver&>(Driver).Handles;
}
