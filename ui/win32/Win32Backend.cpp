// The Win32 back end: process-wide parts.
#include "Win32Peers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

bool Initialized = false;
// The message font at each DPI a form has been shown at.
std::vector<std::pair<int, HFONT>> Fonts;
HICON LargeIcon = nullptr;
HICON SmallIcon = nullptr;
std::vector<HWND> DialogWindows;
int LoopDepth = 0;

// What titles the message boxes: the executable's name without ".exe".
std::wstring ProgramTitle() {
  wchar_t Path[MAX_PATH];
  const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Name(Path, Length);
  Name = Name.substr(Name.find_last_of(L"\\/") + 1);
  if (const auto Dot = Name.rfind(L'.'); Dot != std::wstring::npos)
    Name.erase(Dot);
  return Name.empty() ? L"juliaset" : Name;
}

// A program started from a console with its output redirected has a stderr; a windowed
// program started from the desktop has none, and then this writes nowhere.
void PrintLine(const std::string& Message) {
  std::fprintf(stderr, "%s: %s\n", Win32::Narrow(ProgramTitle()).c_str(), Message.c_str());
  std::fflush(stderr);
}

HICON LoadMainIcon(int SizeMetricX, int SizeMetricY) {
  return static_cast<HICON>(LoadImageW(Win32::Instance(), L"MAINICON", IMAGE_ICON,
                                       GetSystemMetrics(SizeMetricX), GetSystemMetrics(SizeMetricY),
                                       LR_DEFAULTCOLOR));
}

void RegisterWindowClass(const wchar_t* Name, WNDPROC Procedure, UINT Style) {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.style = Style;
  Class.lpfnWndProc = Procedure;
  Class.hInstance = Win32::Instance();
  Class.hIcon = LargeIcon;
  Class.hIconSm = SmallIcon;
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Forms and an empty drawing area show the colour of a dialog's face.
  Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Class.lpszClassName = Name;
  if (RegisterClassExW(&Class) == 0)
    Backend::FatalError("cannot register the window class " + Win32::Narrow(Name) + ": " +
                        Win32::LastErrorText());
}

// Keyboard navigation for a message to one of our forms or their controls.
bool IsDialogKey(MSG& Message) {
  if (Message.hwnd == nullptr)
    return false;
  const HWND Root = GetAncestor(Message.hwnd, GA_ROOT);
  if (std::find(DialogWindows.begin(), DialogWindows.end(), Root) == DialogWindows.end())
    return false;
  // Enter held down presses the default button once: each repeat (the key was down before,
  // bit 30) would press it again and queue a Draw each.
  constexpr LPARAM WasDown = LPARAM{1} << 30;
  if (Message.message == WM_KEYDOWN && Message.wParam == VK_RETURN && (Message.lParam & WasDown))
    return true;
  return IsDialogMessageW(Root, &Message);
}

void Dispatch(MSG& Message) {
  if (IsDialogKey(Message))
    return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

}  // namespace

namespace Win32 {

std::wstring Widen(std::string_view Utf8) {
  if (Utf8.empty())
    return {};
  const int Size = static_cast<int>(Utf8.size());
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, Wide.data(), Length);
  return Wide;
}

std::string Narrow(std::wstring_view Wide) {
  if (Wide.empty())
    return {};
  const int Size = static_cast<int>(Wide.size());
  const int Length =
      WideCharToMultiByte(CP_UTF8, 0, Wide.data(), Size, nullptr, 0, nullptr, nullptr);
  std::string Utf8(static_cast<std::size_t>(Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Wide.data(), Size, Utf8.data(), Length, nullptr, nullptr);
  return Utf8;
}

std::string LastErrorText() {
  const DWORD Code = GetLastError();
  // Wine without a display, for one, fails to make a window without setting a code.
  if (Code == ERROR_SUCCESS)
    return "the system gave no reason";
  wchar_t* Text = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::wstring Message(Text != nullptr ? Text : L"", Length);
  LocalFree(Text);
  while (!Message.empty() && (Message.back() == L'\n' || Message.back() == L'\r'))
    Message.pop_back();
  return Message.empty() ? "error " + std::to_string(Code) : Narrow(Message);
}

HINSTANCE Instance() {
  return GetModuleHandleW(nullptr);
}

HFONT MessageFont(int Dpi) {
  for (const auto& [FontDpi, Font] : Fonts)
    if (FontDpi == Dpi)
      return Font;
  HFONT Font = CreateMessageFont(Dpi);
  if (Font == nullptr)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  Fonts.emplace_back(Dpi, Font);
  return Font;
}

void AddDialogWindow(HWND Window) {
  DialogWindows.push_back(Window);
}

void RemoveDialogWindow(HWND Window) {
  std::erase(DialogWindows, Window);
}

}  // namespace Win32

namespace Backend {

void Initialize() {
  if (Initialized)
    return;
  // Loads the Common Controls 6 that the manifest asks for, so that buttons get visual styles.
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&Controls))
    FatalError("cannot start the common controls: " + Win32::LastErrorText());

  // Executables without the icon group get the system's default icon.
  LargeIcon = LoadMainIcon(SM_CXICON, SM_CYICON);
  SmallIcon = LoadMainIcon(SM_CXSMICON, SM_CYSMICON);
  RegisterWindowClass(Win32::FormClassName, Win32::FormWindowProc, 0);
  // A drawing area shown at another size than its picture's is painted anew when resized.
  RegisterWindowClass(Win32::PaintBoxClassName, Win32::PaintBoxWindowProc, CS_HREDRAW | CS_VREDRAW);
  Initialized = true;
}

void Finalize() {
  if (!Initialized)
    return;
  Initialized = false;
  UnregisterClassW(Win32::FormClassName, Win32::Instance());
  UnregisterClassW(Win32::PaintBoxClassName, Win32::Instance());
  for (HICON* Icon : {&LargeIcon, &SmallIcon})
    if (*Icon != nullptr) {
      DestroyIcon(*Icon);
      *Icon = nullptr;
    }
  for (const auto& [Dpi, Font] : Fonts)
    DeleteObject(Font);
  Fonts.clear();
}

void RunLoop() {
  ++LoopDepth;
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0)
    Dispatch(Message);
  --LoopDepth;
}

void QuitLoop() {
  // As with Qt, a quit asked for while no loop runs is not kept for the next loop.
  if (LoopDepth > 0)
    PostQuitMessage(0);
}

void ProcessPendingEvents() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      // Meant for a loop further out.
      PostQuitMessage(static_cast<int>(Message.wParam));
      return;
    }
    Dispatch(Message);
  }
}

void ShowException(const std::string& Message) {
  PrintLine(Message);
  MessageBoxW(GetActiveWindow(), Win32::Widen(Message).c_str(), ProgramTitle().c_str(),
              MB_OK | MB_ICONERROR);
}

void FatalError(const std::string& Message) {
  PrintLine(Message);
  MessageBoxW(nullptr, Win32::Widen(Message).c_str(), ProgramTitle().c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
  std::exit(1);
}

std::optional<std::string_view> FindResourceData(std::string_view Name) {
  const HMODULE Module = GetModuleHandleW(nullptr);
  const HRSRC Info = FindResourceW(Module, Win32::Widen(Name).c_str(), RT_RCDATA);
  if (Info == nullptr)
    return std::nullopt;
  const HGLOBAL Loaded = LoadResource(Module, Info);
  const void* Data = Loaded != nullptr ? LockResource(Loaded) : nullptr;
  if (Data == nullptr)
    return std::nullopt;
  return std::string_view(static_cast<const char*>(Data), SizeofResource(Module, Info));
}

}  // namespace Backend
