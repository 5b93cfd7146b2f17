// The program read by an MSAA client in another process, as a screen reader reads it: the
// drawing area's role and name, and the alert that follows each press of Draw, through a
// WinEvent hook. (The names and roles in the program's own process are the conformance
// suite's, through the Win32 driver.)
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <string>

namespace {

const std::wstring Picture = L"The Julia set of z\u00B2 \u2212 0.885";
const std::wstring Finished = L"Draw finished.";
// A screen reader waits no longer than this for what a press says.
constexpr DWORD AnnouncementDeadline = 2000;

class TComSession {
 public:
  TComSession() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~TComSession() { CoUninitialize(); }
};

VARIANT Self() {
  VARIANT Child{};
  Child.vt = VT_I4;
  Child.lVal = CHILDID_SELF;
  return Child;
}

long RoleOf(IAccessible* Object) {
  VARIANT Role{};
  if (FAILED(Object->get_accRole(Self(), &Role)) || Role.vt != VT_I4)
    return -1;
  return Role.lVal;
}

std::wstring NameOf(IAccessible* Object) {
  BSTR Name = nullptr;
  if (FAILED(Object->get_accName(Self(), &Name)) || Name == nullptr)
    return L"(none)";
  std::wstring Text(Name, SysStringLen(Name));
  SysFreeString(Name);
  return Text;
}

std::string Narrow(const std::wstring& Wide) {
  std::string Text;
  for (const wchar_t C : Wide)
    Text += C < 128 ? static_cast<char>(C) : '?';
  return Text;
}

IAccessible* ClientObject(HWND Window) {
  IAccessible* Object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&Object))))
    return nullptr;
  return Object;
}

// The alerts a hook has seen, and what the last one's object said.
struct TAlerts {
  int Count = 0;
  long Role = -1;
  std::wstring Name;
} Alerts;

void CALLBACK OnAlert(HWINEVENTHOOK, DWORD, HWND Window, LONG Object, LONG Child, DWORD, DWORD) {
  ++Alerts.Count;
  IAccessible* Source = nullptr;
  VARIANT Which{};
  if (SUCCEEDED(AccessibleObjectFromEvent(Window, static_cast<DWORD>(Object),
                                          static_cast<DWORD>(Child), &Source, &Which))) {
    Alerts.Role = RoleOf(Source);
    Alerts.Name = NameOf(Source);
    Source->Release();
  }
}

// Pumps messages (out-of-context WinEvents come as messages) until an alert has come.
bool WaitForAlert(int Seen) {
  const ULONGLONG Deadline = GetTickCount64() + AnnouncementDeadline;
  while (Alerts.Count == Seen && GetTickCount64() < Deadline) {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
    Sleep(5);
  }
  return Alerts.Count > Seen;
}

// The program itself, started as a user starts it, read from this process.
TEST(Win32Accessibility, AnotherProcessReadsTheImageAndHearsEachDraw) {
  const TComSession Com;
  std::wstring Program = L"Z:";
  for (const char C : std::string(JULIASET_PROGRAM))
    Program += C == '/' ? L'\\' : static_cast<wchar_t>(C);
  std::wstring CommandLine = L"\"" + Program + L"\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  ASSERT_TRUE(CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &Startup, &Process))
      << "cannot start " << Narrow(Program) << ": error " << GetLastError();
  // The window is made before its controls.
  HWND Window = nullptr, Area = nullptr, Button = nullptr;
  const ULONGLONG Deadline = GetTickCount64() + 15000;
  while (Button == nullptr && GetTickCount64() < Deadline) {
    Sleep(20);
    Window = FindWindowW(L"TForm", L"Form1");
    Area = FindWindowExW(Window, nullptr, L"TPaintBox", nullptr);
    Button = Area != nullptr ? FindWindowExW(Window, nullptr, L"Button", nullptr) : nullptr;
  }
  ASSERT_NE(Button, nullptr) << "no window of the program with its controls within 15 s";

  IAccessible* Image = ClientObject(Area);
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(RoleOf(Image), ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(NameOf(Image), Picture + L", empty") << Narrow(NameOf(Image));
  IAccessible* Pushed = ClientObject(Button);
  ASSERT_NE(Pushed, nullptr);
  // The standard button keeps what the system gives it.
  EXPECT_EQ(NameOf(Pushed), L"Draw");
  Pushed->Release();

  const HWINEVENTHOOK Hook =
      SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, OnAlert, Process.dwProcessId,
                      0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(Hook, nullptr);
  // Said twice for two presses.
  for (int Press = 1; Press <= 2; ++Press) {
    const int Seen = Alerts.Count;
    PostMessageW(Button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitForAlert(Seen))
        << "press " << Press << ": no alert within " << AnnouncementDeadline << " ms";
    EXPECT_EQ(Alerts.Role, ROLE_SYSTEM_ALERT) << "press " << Press;
    EXPECT_EQ(Alerts.Name, Finished) << "press " << Press << ": " << Narrow(Alerts.Name);
  }
  UnhookWinEvent(Hook);
  // The object a client holds says what the area shows now.
  EXPECT_EQ(NameOf(Image), Picture) << Narrow(NameOf(Image));
  Image->Release();

  PostMessageW(Window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(Process.hProcess, 10000) != WAIT_OBJECT_0)
    TerminateProcess(Process.hProcess, 1);
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
}

}  // namespace
