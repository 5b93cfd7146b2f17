#include "Win32WindowDriver.h"

#include <commctrl.h>

#include <chrono>
#include <stdexcept>

#include "Application.h"
#include "Backend.h"
#include "Color.h"
#include "Form.h"

namespace {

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

std::wstring Widen(const std::string& Text) {
  if (Text.empty())
    return {};
  const int Size =
      MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size);
  return Out;
}

BOOL CALLBACK CollectWindow(HWND Window, LPARAM Into) {
  reinterpret_cast<std::vector<HWND>*>(Into)->push_back(Window);
  return TRUE;
}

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
  if (Message == WM_PAINT)
    (*reinterpret_cast<const std::function<void()>*>(Data))();
  return DefSubclassProc(Window, Message, WParam, LParam);
}

bool LoopEndedByDeadline = false;

void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD) {
  LoopEndedByDeadline = true;
  PostQuitMessage(0);
}

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TWin32WindowDriver>();
}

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

std::vector<HWND> ChildrenOf(HWND Parent) {
  std::vector<HWND> Children;
  EnumChildWindows(Parent, CollectWindow, reinterpret_cast<LPARAM>(&Children));
  return Children;
}

RECT PlaceOf(HWND Child) {
  RECT R;
  GetWindowRect(Child, &R);
  MapWindowPoints(nullptr, GetParent(Child), reinterpret_cast<POINT*>(&R), 2);
  return R;
}

SIZE ClientSize(HWND Window) {
  RECT R;
  GetClientRect(Window, &R);
  return {R.right, R.bottom};
}

int DpiOf(HWND Window) {
  return static_cast<int>(GetDpiForWindow(Window));
}

int Scaled(int Value, int Dpi) {
  return MulDiv(Value, Dpi, 96);
}

TCapture Capture(HWND Window) {
  const SIZE Size = ClientSize(Window);
  const int Width = Size.cx, Height = Size.cy;
  BITMAPINFO Info{};
  Info.bmiHeader = {sizeof Info.bmiHeader, Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  const HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  const HDC Memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ Old = SelectObject(Memory, Bitmap);
  const HDC Screen = GetDC(Window);
  BitBlt(Memory, 0, 0, Width, Height, Screen, 0, 0, SRCCOPY);
  ReleaseDC(Window, Screen);
  GdiFlush();
  TCapture Shown{
      Width, Height,
      std::vector<std::uint32_t>(static_cast<const std::uint32_t*>(Bits),
                                 static_cast<const std::uint32_t*>(Bits) + Width * Height)};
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
  FTimer = SetTimer(nullptr, 0, 20, Tick);
}

TMessageBoxCloser::~TMessageBoxCloser() {
  KillTimer(nullptr, FTimer);
  Instance = nullptr;
}

void CALLBACK TMessageBoxCloser::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (Instance == nullptr)
    return;
  if (Instance->OnTick)
    Instance->OnTick();
  for (HWND Window : ThreadWindows())
    if (ClassOf(Window) == L"#32770" && IsWindowVisible(Window)) {
      wchar_t Text[512] = {};
      // The text of a message box is the static control 0xFFFF.
      GetDlgItemTextW(Window, 0xFFFF, Text, 512);
      Instance->FSeen.push_back({TextOf(Window), Text, GetWindow(Window, GW_OWNER)});
      PostMessageW(Window, WM_COMMAND, IDOK, 0);
    }
}

TWin32WindowDriver::~TWin32WindowDriver() {
  if (FOnPaint && IsWindow(Area))
    RemoveWindowSubclass(Area, WatchPaint, 1);
}

bool TWin32WindowDriver::Attach(const TForm& Form) {
  Window = FindWindowW(nullptr, Widen(Form.Caption).c_str());
  if (Window != nullptr)
    for (HWND Child : ChildrenOf(Window))
      (ClassOf(Child) == L"Button" ? Button : Area) = Child;
  return Window != nullptr && Button != nullptr;
}

HWND TWin32WindowDriver::Part(TWindowPart Which) const {
  switch (Which) {
    case TWindowPart::Window:
      return Window;
    case TWindowPart::Button:
      return Button;
    case TWindowPart::Area:
      return Area;
  }
  return nullptr;
}

void TWin32WindowDriver::ProcessEvents() {
  Backend::ProcessPendingEvents();
}

std::string TWin32WindowDriver::Describe() const {
  return "Win32: the window at " + std::to_string(DpiOf(Window)) + " DPI, the system at " +
         std::to_string(GetDpiForSystem());
}

TDriverRect TWin32WindowDriver::OuterBounds() const {
  RECT R;
  GetWindowRect(Window, &R);
  return RectOf(R);
}

TDriverRect TWin32WindowDriver::ClientBounds() const {
  RECT R;
  GetClientRect(Window, &R);
  return RectOf(R);
}

TDriverRect TWin32WindowDriver::Bounds(TWindowPart Child) const {
  return RectOf(PlaceOf(Part(Child)));
}

TDriverRect TWin32WindowDriver::WorkArea() const {
  RECT Work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  return RectOf(Work);
}

TDriverRect TWin32WindowDriver::ScreenBounds(TWindowPart Which) const {
  RECT R{};
  GetWindowRect(Part(Which), &R);
  return RectOf(R);
}

bool TWin32WindowDriver::ReachedAtItsCentre(TWindowPart Which) const {
  const TDriverRect R = ScreenBounds(Which);
  return WindowFromPoint(POINT{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}) == Part(Which);
}

std::string TWin32WindowDriver::Title() const {
  return Narrow(TextOf(Window));
}

std::string TWin32WindowDriver::ButtonText() const {
  return Narrow(TextOf(Button));
}

std::optional<std::uint32_t> TWin32WindowDriver::FaceColour() const {
  const COLORREF Face = GetSysColor(COLOR_BTNFACE);
  return RGBToColor(GetRValue(Face), GetGValue(Face), GetBValue(Face));
}

void TWin32WindowDriver::Click() {
  SendMessageW(Button, BM_CLICK, 0, 0);
  ProcessEvents();
}

void TWin32WindowDriver::PointAtTheWindow() const {
  RECT R;
  GetWindowRect(Window, &R);
  SetCursorPos(R.left + 300, R.top + 200);
}

void TWin32WindowDriver::PressKey(const std::string& Name) {
  HoldKey(Name, 0);
}

// The repeats of a held key come as key-downs with the key already down.
void TWin32WindowDriver::HoldKey(const std::string& Name, int Repeats) {
  const TWin32Key Key = Win32Key(Name);
  PointAtTheWindow();
  std::vector<INPUT> Keys(static_cast<std::size_t>(Repeats) + 2);
  for (INPUT& Input : Keys) {
    Input.type = INPUT_KEYBOARD;
    Input.ki.wVk = Key.VirtualKey;
    Input.ki.dwFlags = Key.Flags;
  }
  Keys.back().ki.dwFlags |= KEYEVENTF_KEYUP;
  const UINT Sent = SendInput(static_cast<UINT>(Keys.size()), Keys.data(), sizeof(INPUT));
  if (Sent != Keys.size())
    throw std::runtime_error("SendInput sent " + std::to_string(Sent) + " of " +
                             std::to_string(Keys.size()) + " key events");
}

void TWin32WindowDriver::QueueClickAndSpace() {
  const LPARAM Centre = MAKELPARAM(ClientSize(Button).cx / 2, ClientSize(Button).cy / 2);
  PostMessageW(Button, WM_LBUTTONDOWN, MK_LBUTTON, Centre);
  PostMessageW(Button, WM_LBUTTONUP, 0, Centre);
  PostMessageW(Button, WM_KEYDOWN, VK_SPACE, 1);
  PostMessageW(Button, WM_KEYUP, VK_SPACE, 1 | (1u << 30) | (1u << 31));
}

void TWin32WindowDriver::Hide() {
  ShowWindow(Window, SW_HIDE);
  ProcessEvents();
}

void TWin32WindowDriver::Show() {
  ShowWindow(Window, SW_SHOW);
  ProcessEvents();
}

void TWin32WindowDriver::Resize(int Width, int Height) {
  SetWindowPos(Window, nullptr, 0, 0, Scaled(Width), Scaled(Height), SWP_NOMOVE | SWP_NOZORDER);
  ProcessEvents();
}

void TWin32WindowDriver::MinimizeAndRestore() {
  ShowWindow(Window, SW_MINIMIZE);
  ProcessEvents();
  ShowWindow(Window, SW_RESTORE);
  ProcessEvents();
}

void TWin32WindowDriver::RepaintArea() {
  RedrawWindow(Area, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TWin32WindowDriver::WatchAreaPaints(std::function<void()> OnPaint) {
  if (FOnPaint)
    RemoveWindowSubclass(Area, WatchPaint, 1);
  FOnPaint = std::move(OnPaint);
  if (FOnPaint && !SetWindowSubclass(Area, WatchPaint, 1, reinterpret_cast<DWORD_PTR>(&FOnPaint)))
    throw std::runtime_error("cannot watch the drawing area's paints");
}

void TWin32WindowDriver::QueueClose() {
  PostMessageW(Window, WM_CLOSE, 0, 0);
}

bool TWin32WindowDriver::RunLoop(int Seconds) {
  LoopEndedByDeadline = false;
  const UINT_PTR Timer = SetTimer(nullptr, 0, static_cast<UINT>(Seconds) * 1000, EndLoop);
  Application->Run();
  KillTimer(nullptr, Timer);
  return !LoopEndedByDeadline;
}

// Each click's message box is modal: the next click waits until it is answered.
std::vector<TShownMessage> TWin32WindowDriver::ClickThenClose(int Clicks) {
  TMessageBoxCloser Closer;
  int Clicked = 0;
  bool Closed = false;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Closer.OnTick = [&] {
    if (Closed)
      return;
    const bool Answered = Closer.Seen().size() >= static_cast<std::size_t>(Clicked);
    if (std::chrono::steady_clock::now() > Deadline || (Answered && Clicked == Clicks)) {
      PostMessageW(Window, WM_CLOSE, 0, 0);
      Closed = true;
    } else if (Answered) {
      PostMessageW(Button, BM_CLICK, 0, 0);
      ++Clicked;
    }
  };
  Application->Run();
  std::vector<TShownMessage> Shown;
  for (const TMessageBoxCloser::TSeen& Seen : Closer.Seen())
    Shown.push_back({Narrow(Seen.Caption), Narrow(Seen.Text), Seen.Owner == Window});
  return Shown;
}
