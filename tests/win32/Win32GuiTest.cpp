// The main window of the Windows build as the system sees it: found by its title, read with
// the Windows API (window rectangles, classes, fonts, the pixels in the window), clicked with
// messages and keys, and compared with the independent model's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "DrawnPrefix.h"
#include "ModelTables.h"
#include "PictureCompare.h"
#include "PlotRecorder.h"
#include "ThrowingForm.h"
#include "Unit1.h"
#include "WindowLayout.h"
#include "X87Control.h"

// After the program's headers: windows.h renames names such as CreateWindow by macro.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

// Where RECT lives, so that the test macros find them.
bool operator==(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}
std::ostream& operator<<(std::ostream& Out, const RECT& R) {
  return Out << "(" << R.left << ", " << R.top << ")-(" << R.right << ", " << R.bottom << ")";
}

namespace {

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

BOOL CALLBACK CollectWindow(HWND Window, LPARAM Into) {
  reinterpret_cast<std::vector<HWND>*>(Into)->push_back(Window);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND Parent) {
  std::vector<HWND> Children;
  EnumChildWindows(Parent, CollectWindow, reinterpret_cast<LPARAM>(&Children));
  return Children;
}

std::vector<HWND> ThreadWindows() {
  std::vector<HWND> Windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&Windows));
  return Windows;
}

// A child's rectangle in its parent's client coordinates.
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

// The stored description is in 96-DPI units; at another DPI each value scales on its own,
// rounded as Windows rounds.
int Scaled(int Value, int Dpi) {
  return MulDiv(Value, Dpi, 96);
}
RECT ScaledBounds(const WindowLayout::TBox& Box, int Dpi) {
  return {Scaled(Box.Left, Dpi), Scaled(Box.Top, Dpi),
          Scaled(Box.Left, Dpi) + Scaled(Box.Width, Dpi),
          Scaled(Box.Top, Dpi) + Scaled(Box.Height, Dpi)};
}

int DpiOf(HWND Window) {
  return static_cast<int>(GetDpiForWindow(Window));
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

// What the window shows, read back from its device context, as 0x00BBGGRR.
std::vector<std::uint32_t> Capture(HWND Window, int Width, int Height) {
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
  std::vector<std::uint32_t> Pixels(static_cast<const std::uint32_t*>(Bits),
                                    static_cast<const std::uint32_t*>(Bits) + Width * Height);
  SelectObject(Memory, Old);
  DeleteDC(Memory);
  DeleteObject(Bitmap);
  for (std::uint32_t& P : Pixels)
    P = ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
  return Pixels;
}

// What the drawing area shows against the model scaled to the area's size.
int ScaledDifferences(const std::vector<std::uint32_t>& Shown, SIZE Size) {
  return CountScaledDifferences(ModelTables::Picture(), Size.cx, Size.cy, [&](int X, int Y) {
    return Shown[static_cast<std::size_t>(Y) * Size.cx + X];
  });
}

// One screen pixel of each model pixel's block: the picture at the model's size.
std::vector<std::uint32_t> ModelSized(const std::vector<std::uint32_t>& Shown, SIZE Size) {
  const int Width = PictureGrid::Width;
  const int Height = PictureGrid::Height;
  std::vector<std::uint32_t> Picture(static_cast<std::size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int X = (x * Size.cx + Width - 1) / Width;
      const int Y = (y * Size.cy + Height - 1) / Height;
      Picture[ModelTables::PixelIndex(x, y)] = Shown[static_cast<std::size_t>(Y) * Size.cx + X];
    }
  return Picture;
}

void Pump() {
  Backend::ProcessPendingEvents();
}

// Answers every message box of this thread with OK, keeping what they said. The timer runs in
// whatever loop is current: ours or the message box's own.
class TMessageBoxCloser {
 public:
  struct TSeen {
    std::wstring Caption, Text;
    HWND Owner;
  };

  TMessageBoxCloser() {
    Instance = this;
    FTimer = SetTimer(nullptr, 0, 20, Tick);
  }
  ~TMessageBoxCloser() {
    KillTimer(nullptr, FTimer);
    Instance = nullptr;
  }
  TMessageBoxCloser(const TMessageBoxCloser&) = delete;
  TMessageBoxCloser& operator=(const TMessageBoxCloser&) = delete;

  const std::vector<TSeen>& Seen() const { return FSeen; }
  // Called on every tick, before the boxes are looked for.
  std::function<void()> OnTick;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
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

  static inline TMessageBoxCloser* Instance = nullptr;
  UINT_PTR FTimer = 0;
  std::vector<TSeen> FSeen;
};

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
    Pump();
    Window = FindWindowW(nullptr, L"Form1");
    ASSERT_NE(Window, nullptr);
    for (HWND Child : ChildrenOf(Window))
      (ClassOf(Child) == L"Button" ? Button : Area) = Child;
    ASSERT_NE(Button, nullptr);
    ASSERT_NE(Area, nullptr);
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
    EXPECT_FALSE(IsWindow(Window)) << "the form's window outlives the form";
  }

  void ClickDraw() {
    SendMessageW(Button, BM_CLICK, 0, 0);
    Pump();
  }

  int CanvasDifferences() {
    return CountDifferences(ModelTables::Picture(),
                            [](int x, int y) { return Form1->PaintBox1->Canvas->GetPixel(x, y); });
  }

  int ScreenDifferences() {
    const SIZE Size = ClientSize(Area);
    return ScaledDifferences(Capture(Area, Size.cx, Size.cy), Size);
  }

  HWND Window = nullptr;
  HWND Button = nullptr;
  HWND Area = nullptr;
};

// The suite runs at 96, 144 and 192 DPI, each in a Wine prefix of its own.
TEST_F(MainWindow, IsBuiltFromItsDescriptionAtTheScreensDpi) {
  const int Dpi = DpiOf(Window);
  std::printf("the window is at %d DPI, the system at %u\n", Dpi, GetDpiForSystem());
  if (const char* Expected = std::getenv("JULIASET_EXPECTED_DPI")) {
    ASSERT_EQ(Dpi, std::atoi(Expected)) << "the prefix is not at the DPI this run is for";
  }
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(IsWindowVisible(Window));
  RECT Outer, Client;
  GetWindowRect(Window, &Outer);
  GetClientRect(Window, &Client);
  // The stored position is the window's outer corner on the screen, as it is; the stored size
  // the client area's, scaled.
  EXPECT_EQ(Outer.left, WindowLayout::FormLeft);
  EXPECT_EQ(Outer.top, WindowLayout::FormTop);
  EXPECT_EQ(Client, (RECT{0, 0, Scaled(WindowLayout::ClientWidth, Dpi),
                          Scaled(WindowLayout::ClientHeight, Dpi)}));
  POINT ClientOrigin{0, 0};
  ClientToScreen(Window, &ClientOrigin);
  // Where a capture of the screen finds the client area: it depends on the frame's metrics.
  std::printf("client area at (%ld, %ld) on the screen\n", ClientOrigin.x, ClientOrigin.y);
  EXPECT_EQ(ChildrenOf(Window).size(), 2u);

  EXPECT_EQ(TextOf(Button), L"Draw");
  EXPECT_EQ(PlaceOf(Button), ScaledBounds(WindowLayout::Button1, Dpi));
  const LONG Style = GetWindowLongW(Button, GWL_STYLE);
  EXPECT_EQ(Style & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(Style & WS_TABSTOP);
  EXPECT_EQ(GetFocus(), Button);

  EXPECT_EQ(PlaceOf(Area), ScaledBounds(WindowLayout::PaintBox1, Dpi));
}

// The system's message font, at the window's DPI: its height scales with the DPI as well.
TEST_F(MainWindow, TheButtonUsesTheMessageFontAtItsDpi) {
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
TEST_F(MainWindow, TheManifestBringsCommonControls6AndTheWindowHasTheIcon) {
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

TEST_F(MainWindow, PaintsNothingBeforeTheFirstDraw) {
  EXPECT_EQ(Form1->PaintBox1->Canvas->GetPixel(315, 230), clNone);
  const SIZE Client = ClientSize(Window);
  const auto Form = Capture(Window, Client.cx, Client.cy);
  const std::uint32_t Background = Form[3 * Client.cx + 3];
  EXPECT_EQ(Background,
            RGBToColor(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                       GetBValue(GetSysColor(COLOR_BTNFACE))));
  int Painted = 0;
  const SIZE Shown = ClientSize(Area);
  for (const std::uint32_t Pixel : Capture(Area, Shown.cx, Shown.cy))
    Painted += Pixel != Background;
  EXPECT_EQ(Painted, 0);
}

TEST_F(MainWindow, ClickingDrawPaintsTheModelsPicture) {
  const auto Start = std::chrono::steady_clock::now();
  ClickDraw();
  const auto Took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - Start);
  std::printf("Draw and its repaint took %lld ms\n", static_cast<long long>(Took.count()));
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(), 0);
}

// Draw sets the precision it needs and puts back the one it found.
TEST_F(MainWindow, DrawFromA53BitStartPaintsTheSamePicture) {
  const X87::TRestore Restore;
  X87::SetPrecision(X87::Precision53);
  ClickDraw();
  EXPECT_EQ(X87::Precision(), X87::Precision53);
  EXPECT_EQ(CanvasDifferences(), 0);
}

struct TKey {
  const char* Name;
  WORD VirtualKey;
  DWORD Flags;
};
std::ostream& operator<<(std::ostream& Out, const TKey& Key) {
  return Out << Key.Name;
}

class KeyOnTheFocusedButton : public MainWindow, public testing::WithParamInterface<TKey> {};

// Space, Return and the keypad's Enter each press the focused push button, as in dialogs.
TEST_P(KeyOnTheFocusedButton, Draws) {
  ASSERT_EQ(GetFocus(), Button);
  // Keys go to the window under the pointer while no window manager gives the focus.
  RECT R;
  GetWindowRect(Window, &R);
  SetCursorPos(R.left + 300, R.top + 200);
  INPUT Keys[2] = {};
  for (INPUT& Key : Keys) {
    Key.type = INPUT_KEYBOARD;
    Key.ki.wVk = GetParam().VirtualKey;
    Key.ki.dwFlags = GetParam().Flags;
  }
  Keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, Keys, sizeof(INPUT)), 2u);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Form1->PaintBox1->Canvas->GetPixel(1, 1) == clNone &&
         std::chrono::steady_clock::now() < Deadline) {
    Pump();
    Sleep(10);
  }
  EXPECT_EQ(CanvasDifferences(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnTheFocusedButton,
                         testing::Values(TKey{"Space", VK_SPACE, 0}, TKey{"Return", VK_RETURN, 0},
                                         TKey{"KeypadEnter", VK_RETURN, KEYEVENTF_EXTENDEDKEY}),
                         [](const testing::TestParamInfo<TKey>& Info) { return Info.param.Name; });

TEST_F(MainWindow, EveryDrawStartsFromWhite) {
  ClickDraw();
  Form1->PaintBox1->Canvas->SetPixel(315, 230, clBlack);
  Form1->PaintBox1->Canvas->SetPixel(0, 0, clBlack);
  // A repaint between two Draws: the second still clears.
  RedrawWindow(Area, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ClickDraw();
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(), 0);
}

// The picture is kept, so the window system can ask for it again at any time.
TEST_F(MainWindow, PictureSurvivesHidingResizingAndShowingAgain) {
  const int Dpi = DpiOf(Window);
  ClickDraw();
  ShowWindow(Window, SW_HIDE);
  Pump();
  SetWindowPos(Window, nullptr, 0, 0, Scaled(300, Dpi), Scaled(200, Dpi),
               SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(Window, SW_SHOW);
  Pump();
  SetWindowPos(Window, nullptr, 0, 0, Scaled(900, Dpi), Scaled(700, Dpi),
               SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(Window, SW_MINIMIZE);
  Pump();
  ShowWindow(Window, SW_RESTORE);
  Pump();
  EXPECT_EQ(PlaceOf(Button), ScaledBounds(WindowLayout::Button1, Dpi));
  EXPECT_EQ(PlaceOf(Area), ScaledBounds(WindowLayout::PaintBox1, Dpi));
  EXPECT_EQ(ScreenDifferences(), 0);
}

// Hands WM_PAINT of the window it is installed on to the function given as its data.
LRESULT CALLBACK WatchPaint(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR,
                            DWORD_PTR Data) {
  if (Message == WM_PAINT)
    (*reinterpret_cast<const std::function<void()>*>(Data))();
  return DefSubclassProc(Window, Message, WParam, LParam);
}

// Draw plots column by column from the left, each column from the top, and the area shows the
// picture as it grows: it paints part-way through, not only once Draw has returned.
TEST_F(MainWindow, DrawPlotsInPlotOrderAndShowsThePictureAsItGrows) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  std::vector<int> PaintedAt;  // pixels set when the area painted
  const std::function<void()> OnPaint = [&] { PaintedAt.push_back(Recorder.PixelCount()); };
  ASSERT_TRUE(SetWindowSubclass(Area, WatchPaint, 1, reinterpret_cast<DWORD_PTR>(&OnPaint)));
  ClickDraw();
  RemoveWindowSubclass(Area, WatchPaint, 1);

  ExpectDrawShownInPlotOrder(Recorder, PlotOrder(ModelTables::EscapeStep), PaintedAt);
}

// Input that arrives while Draw runs waits in the queue: a click and a key queued during a Draw
// each start a Draw of their own once it has ended, one after another.
TEST_F(MainWindow, InputDuringADrawIsHandledAfterItInTurn) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  Recorder.AtNextReport([&] {
    const LPARAM Centre = MAKELPARAM(ClientSize(Button).cx / 2, ClientSize(Button).cy / 2);
    PostMessageW(Button, WM_LBUTTONDOWN, MK_LBUTTON, Centre);
    PostMessageW(Button, WM_LBUTTONUP, 0, Centre);
    PostMessageW(Button, WM_KEYDOWN, VK_SPACE, 1);
    PostMessageW(Button, WM_KEYUP, VK_SPACE, 1 | (1u << 30) | (1u << 31));
  });
  ClickDraw();
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Recorder.Fills() < 3 && std::chrono::steady_clock::now() < Deadline) {
    Pump();
    Sleep(10);
  }
  ASSERT_TRUE(Recorder.Reported()) << "Draw never reported its pixels";
  ExpectDrawsOneAfterAnother(Recorder, PlotOrder(ModelTables::EscapeStep), 3);
}

// While Draw runs the loop is blocked, yet the picture reaches the window as it grows, column
// by column from the left. Another thread watches the window meanwhile, as the screen shows it.
TEST_F(MainWindow, ThePictureAppearsInPlotOrderWhileDrawRuns) {
  ClickDraw();  // the screen shows the finished picture; the next Draw clears it first
  std::atomic<bool> Drawing = true;
  std::vector<std::vector<std::uint32_t>> Captures;
  const SIZE Size = ClientSize(Area);
  std::thread Watcher([&] {
    while (Drawing)
      Captures.push_back(ModelSized(Capture(Area, Size.cx, Size.cy), Size));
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
TEST_F(MainWindow, FollowsAChangeOfDpi) {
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

TEST_F(MainWindow, ClosingTheMainWindowEndsTheLoop) {
  PostMessageW(Window, WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(IsWindowVisible(Window));
}

// A handler that throws: the default handling shows it and the loop goes on.
TEST(EventLoop, AnExceptionFromAHandlerIsShownInAMessageBoxAndTheLoopGoesOn) {
  Application->CreateForm(TThrowingFormClass, ThrowingForm);
  ASSERT_EQ(Application->MainForm(), ThrowingForm);
  const HWND Window = FindWindowW(nullptr, L"Throwing");
  ASSERT_NE(Window, nullptr);
  const HWND Button = FindWindowExW(Window, nullptr, L"Button", L"Draw");
  ASSERT_NE(Button, nullptr);

  // Click, wait for the box and answer it; once more; then close the window.
  TMessageBoxCloser Closer;
  int Stage = 0;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Closer.OnTick = [&] {
    const bool Answered = Closer.Seen().size() * 2 >= static_cast<std::size_t>(Stage);
    if (std::chrono::steady_clock::now() > Deadline) {
      PostMessageW(Window, WM_CLOSE, 0, 0);
    } else if (Answered && Stage < 4) {
      PostMessageW(Button, BM_CLICK, 0, 0);
      Stage += 2;
    } else if (Answered && Stage == 4) {
      PostMessageW(Window, WM_CLOSE, 0, 0);
      Stage = 5;
    }
  };
  testing::internal::CaptureStderr();
  Application->Run();
  const std::string Reported = testing::internal::GetCapturedStderr();

  EXPECT_EQ(ThrowingForm->Clicks, 2);
  ASSERT_EQ(Closer.Seen().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Closer.Seen()[i].Text, L"click " + std::to_wstring(i + 1));
    EXPECT_EQ(Closer.Seen()[i].Caption, L"juliaset_win32_gui_test");
    EXPECT_EQ(Closer.Seen()[i].Owner, Window) << "the box belongs to the form";
  }
  EXPECT_NE(Reported.find(": click 2\n"), std::string::npos) << Reported;
  delete ThrowingForm;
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
