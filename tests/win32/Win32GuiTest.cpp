// What only the Windows build has of the main window, beside the conformance suite
// (conformance/MainWindowCases.cpp) that this program runs under Wine through
// TWin32WindowDriver: the DPI of the run, the window's classes and styles, the message font,
// Common Controls 6 and the icon, the x87's precision, the picture watched from another thread,
// a change of DPI, fatal errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "DrawnPrefix.h"
#include "MainWindowFixture.h"
#include "ModelTables.h"
#include "Unit1.h"
#include "Win32WindowDriver.h"
#include "WindowLayout.h"
#include "X87Control.h"

#include <commctrl.h>

// Where RECT lives, so that the test macros find them.
bool operator==(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}
std::ostream& operator<<(std::ostream& Out, const RECT& R) {
  return Out << "(" << R.left << ", " << R.top << ")-(" << R.right << ", " << R.bottom << ")";
}

namespace {

RECT ScaledBounds(const WindowLayout::TBox& Box, int Dpi) {
  return {Scaled(Box.Left, Dpi), Scaled(Box.Top, Dpi),
          Scaled(Box.Left, Dpi) + Scaled(Box.Width, Dpi),
          Scaled(Box.Top, Dpi) + Scaled(Box.Height, Dpi)};
}

LOGFONTW MessageFontAt(int Dpi) {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof Metrics;
  EXPECT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0,
                                         static_cast<UINT>(Dpi)));
  return Metrics.lfMessageFont;
}

LOGFONTW FontOf(HWND Window) {
  const auto Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0));
  LOGFONTW Used{};
  EXPECT_NE(Font, nullptr);
  EXPECT_NE(GetObjectW(Font, sizeof Used, &Used), 0);
  return Used;
}

// One screen pixel of each model pixel's block: the picture at the model's size.
std::vector<std::uint32_t> ModelSized(const TCapture& Shown) {
  const int Width = PictureGrid::Width;
  const int Height = PictureGrid::Height;
  std::vector<std::uint32_t> Picture(static_cast<std::size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int X = (x * Shown.Width + Width - 1) / Width;
      const int Y = (y * Shown.Height + Height - 1) / Height;
      Picture[ModelTables::PixelIndex(x, y)] = Shown.At(X, Y);
    }
  return Picture;
}

void Pump() {
  Backend::ProcessPendingEvents();
}

// The suite's fixture, with the handles its driver found.
class Win32MainWindow : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    if (HasFatalFailure())
      return;
    const TWin32Window& Found = Win32WindowOf(*Driver);
    Window = Found.Window;
    Button = Found.Button;
    Area = Found.Area;
  }

  void ClickDraw() { Driver->Click(); }

  HWND Window = nullptr;
  HWND Button = nullptr;
  HWND Area = nullptr;
};

// The suite runs at 96, 144 and 192 DPI, each in a Wine prefix of its own: this run's is the
// DPI it is for. The button is a push button in the tab order.
TEST_F(Win32MainWindow, IsAtItsRunsDpiWithAPushButtonInTheTabOrder) {
  const int Dpi = DpiOf(Window);
  std::printf("the window is at %d DPI, the system at %u\n", Dpi, GetDpiForSystem());
  if (const char* Expected = std::getenv("JULIASET_EXPECTED_DPI")) {
    ASSERT_EQ(Dpi, std::atoi(Expected)) << "the prefix is not at the DPI this run is for";
  }
  POINT ClientOrigin{0, 0};
  ClientToScreen(Window, &ClientOrigin);
  // Where a capture of the screen finds the client area: it depends on the frame's metrics.
  std::printf("client area at (%ld, %ld) on the screen\n", ClientOrigin.x, ClientOrigin.y);
  EXPECT_EQ(ClassOf(Button), L"Button");
  const LONG Style = GetWindowLongW(Button, GWL_STYLE);
  EXPECT_EQ(Style & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(Style & WS_TABSTOP);
}

// The system's message font, at the window's DPI: its height scales with the DPI as well.
TEST_F(Win32MainWindow, TheButtonUsesTheMessageFontAtItsDpi) {
  const int Dpi = DpiOf(Window);
  const LOGFONTW Used = FontOf(Button);
  const LOGFONTW Expected = MessageFontAt(Dpi);
  EXPECT_EQ(std::wstring(Used.lfFaceName), std::wstring(Expected.lfFaceName));
  EXPECT_EQ(Used.lfHeight, Expected.lfHeight);
  EXPECT_EQ(Used.lfHeight, Scaled(MessageFontAt(96).lfHeight, Dpi));
  std::printf("button font at %d DPI: %ls, height %ld\n", Dpi, Used.lfFaceName, Used.lfHeight);
}

// The manifest asks for Common Controls 6, whose buttons draw with the system's visual styles:
// then the button's window procedure is comctl32's, not user32's. The icon group gives the
// window its large and small icons.
TEST_F(Win32MainWindow, TheManifestBringsCommonControls6AndTheWindowHasTheIcon) {
  const auto Procedure = GetWindowLongPtrW(Button, GWLP_WNDPROC);
  HMODULE Owner = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(Procedure), &Owner));
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(Owner, Path, MAX_PATH);
  std::wstring Module(Path);
  for (wchar_t& C : Module)
    C = static_cast<wchar_t>(towlower(C));
  std::printf("the button's window procedure is in %ls\n", Module.c_str());
  EXPECT_NE(Module.find(L"comctl32.dll"), std::wstring::npos) << "not Common Controls";
  EXPECT_NE(Module.find(L"common-controls"), std::wstring::npos) << "not the side-by-side 6.0";

  for (const auto& [Index, Metric] :
       {std::pair{GCLP_HICON, SM_CXICON}, std::pair{GCLP_HICONSM, SM_CXSMICON}}) {
    const auto Icon = reinterpret_cast<HICON>(GetClassLongPtrW(Window, Index));
    ASSERT_NE(Icon, nullptr);
    ICONINFO Info{};
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    BITMAP Colour{};
    GetObjectW(Info.hbmColor, sizeof Colour, &Colour);
    EXPECT_EQ(Colour.bmWidth, GetSystemMetrics(Metric));
    EXPECT_EQ(Colour.bmBitsPixel, 32);
    DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
  }
}

// Draw sets the precision it needs and puts back the one it found.
TEST_F(Win32MainWindow, DrawFromA53BitStartPaintsTheSamePicture) {
  const X87::TRestore Restore;
  X87::SetPrecision(X87::Precision53);
  ClickDraw();
  EXPECT_EQ(X87::Precision(), X87::Precision53);
  EXPECT_EQ(CanvasDifferences(), 0);
}

// While Draw runs the loop is blocked, yet the picture reaches the window as it grows, column
// by column from the left. Another thread watches the window meanwhile, as the screen shows it.
TEST_F(Win32MainWindow, ThePictureAppearsInPlotOrderWhileDrawRuns) {
  ClickDraw();  // the screen shows the finished picture; the next Draw clears it first
  std::atomic<bool> Drawing = true;
  std::vector<std::vector<std::uint32_t>> Captures;
  std::thread Watcher([&] {
    while (Drawing)
      Captures.push_back(ModelSized(Capture(Area)));
  });
  SendMessageW(Button, BM_CLICK, 0, 0);
  Drawing = false;
  Watcher.join();
  Pump();

  const auto& Model = ModelTables::Picture();
  int Intermediate = 0;
  for (const auto& Shown : Captures) {
    // The capture taken before the clear reached the window shows the last picture whole.
    const TDrawnPrefix Prefix = DrawnPrefix(
        PictureGrid::Width, PictureGrid::Height,
        [&](int x, int y) { return Shown[ModelTables::PixelIndex(x, y)]; },
        [&](int x, int y) { return Model[ModelTables::PixelIndex(x, y)]; });
    EXPECT_EQ(Prefix.Violation, "") << "a capture is not the model up to a point";
    Intermediate += Prefix.Columns > 1 && Prefix.Columns < PictureGrid::Width - 1;
  }
  std::printf("%zu captures during Draw, %d of them part-way\n", Captures.size(), Intermediate);
  EXPECT_GT(Intermediate, 0);
  EXPECT_EQ(ScreenDifferences(), 0);
}

// Moved to a screen of another scale, the window takes the rectangle Windows suggests, places
// its children and sizes the button's font for the new DPI, and shows the picture in blocks of
// the new size; back on the first screen, everything is as it was. Wine has one DPI for all
// screens and never sends these messages: the test sends them as Windows would.
TEST_F(Win32MainWindow, FollowsAChangeOfDpi) {
  const int From = DpiOf(Window);
  const int To = From == 192 ? 120 : From + 48;
  const auto Style = static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE));
  const auto ExStyle = static_cast<DWORD>(GetWindowLongW(Window, GWL_EXSTYLE));
  const auto OuterAt = [&](int Width, int Height, int Dpi) {
    RECT R{0, 0, Width, Height};
    AdjustWindowRectExForDpi(&R, Style, FALSE, ExStyle, static_cast<UINT>(Dpi));
    return SIZE{R.right - R.left, R.bottom - R.top};
  };

  // Asked first, the window keeps its stored client size exact at the new DPI.
  SIZE Asked{};
  ASSERT_TRUE(SendMessageW(Window, WM_GETDPISCALEDSIZE, To, reinterpret_cast<LPARAM>(&Asked)));
  const SIZE Exact =
      OuterAt(Scaled(WindowLayout::ClientWidth, To), Scaled(WindowLayout::ClientHeight, To), To);
  EXPECT_EQ(Asked.cx, Exact.cx);
  EXPECT_EQ(Asked.cy, Exact.cy);

  ClickDraw();
  for (const int Dpi : {To, From}) {
    SCOPED_TRACE("to " + std::to_string(Dpi) + " DPI");
    RECT Outer;
    GetWindowRect(Window, &Outer);
    // Where the system would put it: the size for the frame Wine really draws.
    const SIZE Size = OuterAt(Scaled(WindowLayout::ClientWidth, Dpi),
                              Scaled(WindowLayout::ClientHeight, Dpi), From);
    RECT Suggested{Outer.left + 10, Outer.top + 5, Outer.left + 10 + Size.cx,
                   Outer.top + 5 + Size.cy};
    SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));
    Pump();
    GetWindowRect(Window, &Outer);
    EXPECT_EQ(Outer, Suggested);
    EXPECT_EQ(ClientSize(Window).cx, Scaled(WindowLayout::ClientWidth, Dpi));
    EXPECT_EQ(ClientSize(Window).cy, Scaled(WindowLayout::ClientHeight, Dpi));
    EXPECT_EQ(PlaceOf(Button), ScaledBounds(WindowLayout::Button1, Dpi));
    EXPECT_EQ(PlaceOf(Area), ScaledBounds(WindowLayout::PaintBox1, Dpi));
    EXPECT_EQ(FontOf(Button).lfHeight, MessageFontAt(Dpi).lfHeight);
    // The picture drawn before is kept, and shown at the new size.
    EXPECT_EQ(ScreenDifferences(), 0);
  }

  // A size the user chose scales with the DPI.
  const SIZE Chosen = OuterAt(700, 600, From);
  SetWindowPos(Window, nullptr, 0, 0, Chosen.cx, Chosen.cy, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(SendMessageW(Window, WM_GETDPISCALEDSIZE, To, reinterpret_cast<LPARAM>(&Asked)));
  const SIZE Grown = OuterAt(MulDiv(700, To, From), MulDiv(600, To, From), To);
  EXPECT_EQ(Asked.cx, Grown.cx);
  EXPECT_EQ(Asked.cy, Grown.cy);
}

TEST(FatalError, ShowsAMessageBoxAndEndsWithStatus1) {
  EXPECT_EXIT(
      {
        TMessageBoxCloser Closer;
        Backend::FatalError("cannot go on");
      },
      testing::ExitedWithCode(1), "cannot go on");
}

// A window class of the back end's name taken already: Initialize cannot go on.
TEST(FatalError, AFailedInitializeShowsAMessageBoxAndEndsWithStatus1) {
  EXPECT_EXIT(
      {
        TMessageBoxCloser Closer;
        Backend::Finalize();
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.lpfnWndProc = DefWindowProcW;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.lpszClassName = L"TForm";
        RegisterClassExW(&Class);
        Backend::Initialize();
      },
      testing::ExitedWithCode(1), "cannot register the window class TForm");
}

}  // namespace
