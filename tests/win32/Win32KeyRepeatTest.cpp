// Enter held down on the Draw button presses it once, however often the keyboard repeats it:
// the repeats come as key-downs with the key already down.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

#include "Application.h"
#include "Backend.h"
#include "Unit1.h"

namespace {

INPUT Key(WORD VirtualKey, DWORD Flags) {
  INPUT Input{};
  Input.type = INPUT_KEYBOARD;
  Input.ki.wVk = VirtualKey;
  Input.ki.dwFlags = Flags;
  return Input;
}

struct THeldKey {
  const char* Name;
  WORD VirtualKey;
  DWORD Flags;
};

TEST(Win32KeyRepeat, AHeldKeyPressesDrawOnce) {
  Application->CreateForm(TForm1Class, Form1);
  Form1->Show();
  Backend::ProcessPendingEvents();
  const HWND Window = FindWindowW(nullptr, L"Form1");
  ASSERT_NE(Window, nullptr);
  int Clicks = 0;
  Form1->Button1->OnClick = [&Clicks](TObject*) { ++Clicks; };
  // Keys go to the window under the pointer while no window manager gives the focus.
  RECT R;
  GetWindowRect(Window, &R);
  SetCursorPos(R.left + 300, R.top + 200);
  for (const THeldKey& Held :
       {THeldKey{"Return", VK_RETURN, 0}, THeldKey{"KeypadEnter", VK_RETURN, KEYEVENTF_EXTENDEDKEY},
        THeldKey{"Space", VK_SPACE, 0}}) {
    Clicks = 0;
    INPUT Keys[7];
    for (INPUT& Down : Keys)
      Down = Key(Held.VirtualKey, Held.Flags);
    Keys[6].ki.dwFlags |= KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(7, Keys, sizeof(INPUT)), 7u);
    // The press comes with the release; wait a little more for any repeat's.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto Settle = std::chrono::milliseconds(500);
    auto Quiet = std::chrono::steady_clock::now() + Settle;
    while (std::chrono::steady_clock::now() < Deadline &&
           (Clicks == 0 || std::chrono::steady_clock::now() < Quiet)) {
      const int Before = Clicks;
      Backend::ProcessPendingEvents();
      if (Clicks != Before)
        Quiet = std::chrono::steady_clock::now() + Settle;
      Sleep(10);
    }
    EXPECT_EQ(Clicks, 1) << Held.Name << " down six times, then up";
  }
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
