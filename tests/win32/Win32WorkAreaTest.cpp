// The main window on a work area smaller than its monitor: Wine's virtual desktop with its task
// bar (wine explorer /desktop=NAME,1920x1080), at the DPI the run gives. A window placed by the
// monitor's rectangle instead of its work area would lie behind the task bar.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "Application.h"
#include "Backend.h"
#include "ModelTables.h"
#include "PictureCompare.h"
#include "Unit1.h"
#include "Win32WindowDriver.h"
#include "WindowLayout.h"

namespace {

// A program started on a desktop that has its task bar already, as a user's is: Wine works the
// work area out when a process starts. So the test waits for the task bar, then runs in a
// process of its own started after it.
constexpr wchar_t StartedAfterTheTaskBar[] = L"JULIASET_STARTED_AFTER_THE_TASK_BAR";

bool RunAgainOnceTheTaskBarShows() {
  const ULONGLONG Deadline = GetTickCount64() + 10000;
  HWND TaskBar = nullptr;
  while (!((TaskBar = FindWindowW(L"Shell_TrayWnd", nullptr)) && IsWindowVisible(TaskBar)) &&
         GetTickCount64() < Deadline)
    Sleep(20);
  EXPECT_TRUE(TaskBar != nullptr && IsWindowVisible(TaskBar))
      << "no task bar within 10 s: the run is not on a virtual desktop";
  wchar_t Self[MAX_PATH];
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  std::wstring CommandLine = L"\"" + std::wstring(Self) + L"\"";
  SetEnvironmentVariableW(StartedAfterTheTaskBar, L"1");
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(Self, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &Startup, &Process)) {
    ADD_FAILURE() << "cannot start the test again: error " << GetLastError();
    return false;
  }
  const DWORD Waited = WaitForSingleObject(Process.hProcess, 60000);
  DWORD Status = 1;
  GetExitCodeProcess(Process.hProcess, &Status);
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
  EXPECT_EQ(Waited, WAIT_OBJECT_0) << "the test started again did not end within 60 s";
  return Status == 0;
}

TEST(Win32WorkArea, TheWindowFitsTheWorkAreaLeftByTheTaskBar) {
  if (GetEnvironmentVariableW(StartedAfterTheTaskBar, nullptr, 0) == 0) {
    EXPECT_TRUE(RunAgainOnceTheTaskBarShows()) << "the test started after the task bar failed";
    return;
  }
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  ASSERT_TRUE(GetMonitorInfoW(
      MonitorFromPoint({WindowLayout::FormLeft, WindowLayout::FormTop}, MONITOR_DEFAULTTONEAREST),
      &Monitor));
  const RECT Work = Monitor.rcWork;
  std::printf("monitor %ld x %ld, work area %ld x %ld at (%ld, %ld)\n",
              Monitor.rcMonitor.right - Monitor.rcMonitor.left,
              Monitor.rcMonitor.bottom - Monitor.rcMonitor.top, Work.right - Work.left,
              Work.bottom - Work.top, Work.left, Work.top);
  ASSERT_LT(Work.bottom - Work.top, Monitor.rcMonitor.bottom - Monitor.rcMonitor.top)
      << "the work area is the whole monitor, task bar and all";

  Application->CreateForm(TForm1Class, Form1);
  Form1->Show();
  Backend::ProcessPendingEvents();
  const HWND Window = FindWindowW(nullptr, L"Form1");
  ASSERT_NE(Window, nullptr);
  RECT Outer{};
  GetWindowRect(Window, &Outer);
  RECT Client{};
  GetClientRect(Window, &Client);
  std::printf("window %ld x %ld at (%ld, %ld), client area %ld x %ld\n", Outer.right - Outer.left,
              Outer.bottom - Outer.top, Outer.left, Outer.top, Client.right, Client.bottom);
  EXPECT_GE(Outer.left, Work.left);
  EXPECT_GE(Outer.top, Work.top);
  EXPECT_LE(Outer.right, Work.right);
  EXPECT_LE(Outer.bottom, Work.bottom) << "the window reaches behind the task bar";
  EXPECT_EQ(Outer.left, WindowLayout::FormLeft);

  // The button is in reach: a click on its centre reaches it, not the task bar.
  const HWND Button = FindWindowExW(Window, nullptr, L"Button", nullptr);
  ASSERT_NE(Button, nullptr);
  RECT OnScreen{};
  GetWindowRect(Button, &OnScreen);
  const POINT Centre{(OnScreen.left + OnScreen.right) / 2, (OnScreen.top + OnScreen.bottom) / 2};
  EXPECT_EQ(WindowFromPoint(Centre), Button)
      << "button centre at (" << Centre.x << ", " << Centre.y << ")";

  // Laid out smaller than the screen's scale or not, every picture pixel is a block of whole
  // screen pixels: the drawing area shows the model scaled by nearest neighbour.
  Form1->Button1->Click();
  Backend::ProcessPendingEvents();
  const HWND Area = FindWindowExW(Window, nullptr, L"TPaintBox", nullptr);
  ASSERT_NE(Area, nullptr);
  const TCapture Shown = Capture(Area);
  EXPECT_GE(Shown.Width, PictureGrid::Width);
  EXPECT_GE(Shown.Height, PictureGrid::Height);
  EXPECT_EQ(CountScaledDifferences(ModelTables::Picture(), Shown.Width, Shown.Height,
                                   [&](int X, int Y) { return Shown.At(X, Y); }),
            0);
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
