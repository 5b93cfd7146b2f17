// The main window's behaviour, once for every back end: each case drives the window through the
// back end's TWindowDriver and compares with the description (window.json) and the independent
// model's picture. What only one back end has stays in that back end's own tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "MainWindowFixture.h"
#include "ModelTables.h"
#include "PictureCompare.h"
#include "PlotRecorder.h"
#include "ThrowingForm.h"
#include "Unit1.h"
#include "WindowFacts.h"
#include "WindowLayout.h"

int MainWindow::CanvasDifferences() const {
  return CountDifferences(ModelTables::Picture(),
                          [](int x, int y) { return Form1->PaintBox1->Canvas->GetPixel(x, y); });
}

int MainWindow::ScreenDifferences() const {
  const TCapture Shown = Driver->CaptureArea();
  return CountScaledDifferences(ModelTables::Picture(), Shown.Width, Shown.Height,
                                [&](int X, int Y) { return Shown.At(X, Y); });
}

namespace {

// Where the description puts the window and its children, at the screen's scale, with the
// focus on Draw.
TEST_F(MainWindow, IsBuiltFromItsDescription) {
  std::printf("%s\n", Driver->Describe().c_str());
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(Driver->IsShown());
  EXPECT_EQ(Driver->Title(), WindowLayout::Caption);
  // The stored position is the window's outer corner on the screen, as it is; the stored size
  // the client area's, scaled.
  const TDriverRect Outer = Driver->OuterBounds();
  EXPECT_EQ(Outer.Left, WindowLayout::FormLeft);
  EXPECT_EQ(Outer.Top, WindowLayout::FormTop);
  EXPECT_EQ(Driver->ClientBounds(), (TDriverRect{0, 0, Driver->Scaled(WindowLayout::ClientWidth),
                                                 Driver->Scaled(WindowLayout::ClientHeight)}));
  EXPECT_EQ(Driver->ChildCount(), 2);
  EXPECT_EQ(Driver->ButtonText(), WindowLayout::ButtonCaption);
  EXPECT_EQ(Driver->Bounds(TWindowPart::Button), ScaledBox(WindowLayout::Button1));
  EXPECT_EQ(Driver->Bounds(TWindowPart::Area), ScaledBox(WindowLayout::PaintBox1));
  EXPECT_TRUE(Driver->HasFocus(TWindowPart::Button));
}

// Until the first Draw the drawing area shows the window's background.
TEST_F(MainWindow, PaintsNothingBeforeTheFirstDraw) {
  EXPECT_EQ(Form1->PaintBox1->Canvas->GetPixel(315, 230), clNone);
  const TCapture Client = Driver->CaptureClient();
  ASSERT_GT(Client.Width, 3);
  const std::uint32_t Background = Client.At(3, 3);
  if (const auto Face = Driver->FaceColour()) {
    EXPECT_EQ(Background, *Face) << "the window's background";
  }
  const TCapture Area = Driver->CaptureArea();
  EXPECT_EQ(Area.Width, Driver->DevicePixels(Driver->Scaled(WindowLayout::PaintBox1.Width)));
  EXPECT_EQ(Area.Height, Driver->DevicePixels(Driver->Scaled(WindowLayout::PaintBox1.Height)));
  int Painted = 0;
  for (const std::uint32_t Pixel : Area.Pixels)
    Painted += Pixel != Background;
  EXPECT_EQ(Painted, 0);
}

TEST_F(MainWindow, ClickingDrawPaintsTheModelsPicture) {
  const auto Start = std::chrono::steady_clock::now();
  Driver->Click();
  const auto Took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - Start);
  std::printf("Draw and its repaint took %lld ms\n", static_cast<long long>(Took.count()));
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(), 0);
}

class KeyOnTheFocusedButton : public MainWindow, public testing::WithParamInterface<const char*> {};

// Space, Return and the keypad's Enter each press the focused button, as in dialogs.
TEST_P(KeyOnTheFocusedButton, Draws) {
  ASSERT_TRUE(Driver->HasFocus(TWindowPart::Button));
  Driver->PressKey(GetParam());
  WaitFor([] { return Form1->PaintBox1->Canvas->GetPixel(1, 1) != clNone; });
  EXPECT_EQ(CanvasDifferences(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnTheFocusedButton,
                         testing::ValuesIn(WindowFacts::KeysOnTheButton),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param);
                         });

// A key held down on Draw presses it once, however often the keyboard repeats it.
TEST_F(MainWindow, AHeldKeyPressesDrawOnce) {
  int Clicks = 0;
  Form1->Button1->OnClick = [&Clicks](TObject*) { ++Clicks; };
  for (const char* Key : WindowFacts::KeysOnTheButton) {
    Clicks = 0;
    Driver->HoldKey(Key, 5);
    // The press comes with the release; wait a little more for any repeat's.
    auto Quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int Seen = 0;
    WaitFor([&] {
      if (Clicks != Seen) {
        Seen = Clicks;
        Quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      }
      return Clicks > 0 && std::chrono::steady_clock::now() >= Quiet;
    });
    EXPECT_EQ(Clicks, 1) << Key << " held for five repeats";
  }
}

// Whatever the canvas held before, and a repaint between two Draws, each Draw starts from white
// and gives the same picture.
TEST_F(MainWindow, TwoDrawsGiveTheSamePicture) {
  Driver->Click();
  Form1->PaintBox1->Canvas->SetPixel(315, 230, clBlack);
  Form1->PaintBox1->Canvas->SetPixel(0, 0, clBlack);
  Driver->RepaintArea();
  Driver->Click();
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(), 0);
}

// The picture is kept, so the window system can ask for it again at any time.
TEST_F(MainWindow, PictureSurvivesHidingResizingAndShowingAgain) {
  Driver->Click();
  Driver->Hide();
  Driver->Resize(300, 200);
  Driver->Show();
  Driver->Resize(900, 700);
  Driver->MinimizeAndRestore();
  EXPECT_EQ(Driver->Bounds(TWindowPart::Button), ScaledBox(WindowLayout::Button1));
  EXPECT_EQ(Driver->Bounds(TWindowPart::Area), ScaledBox(WindowLayout::PaintBox1));
  EXPECT_EQ(ScreenDifferences(), 0);
}

// Draw plots column by column from the left, each column from the top, and the area shows the
// picture as it grows: it paints part-way through, not only once Draw has returned.
TEST_F(MainWindow, DrawPlotsInPlotOrderAndShowsThePictureAsItGrows) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  std::vector<int> PaintedAt;  // pixels set when the area painted
  Driver->WatchAreaPaints([&] { PaintedAt.push_back(Recorder.PixelCount()); });
  Driver->Click();
  Driver->WatchAreaPaints(nullptr);

  ExpectDrawShownInPlotOrder(Recorder, PlotOrder(ModelTables::EscapeStep), PaintedAt);
}

// Input that arrives while Draw runs waits in the queue: a click and a key queued during a Draw
// each start a Draw of their own once it has ended, one after another.
TEST_F(MainWindow, InputDuringADrawIsHandledAfterItInTurn) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  Recorder.AtNextReport([&] { Driver->QueueClickAndSpace(); });
  Driver->Click();
  WaitFor([&] { return Recorder.Fills() >= 3; });
  ASSERT_TRUE(Recorder.Reported()) << "Draw never reported its pixels";
  ExpectDrawsOneAfterAnother(Recorder, PlotOrder(ModelTables::EscapeStep), 3);
}

TEST_F(MainWindow, ClosingTheMainWindowEndsTheLoop) {
  Driver->QueueClose();
  // Should the close not end it, the loop is ended after a deadline, and the case fails.
  EXPECT_TRUE(Driver->RunLoop(5)) << "the loop still ran 5 s after the main window was closed";
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(Driver->IsShown());
}

// A handler that throws: the default handling reports it (and shows it, where the back end
// does) and the loop goes on.
TEST(EventLoop, AnExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
  const std::unique_ptr<TWindowDriver> Driver = MakeWindowDriver();
  Application->CreateForm(TThrowingFormClass, ThrowingForm);
  ASSERT_EQ(Application->MainForm(), ThrowingForm);
  Driver->ProcessEvents();
  ASSERT_TRUE(Driver->Attach(*ThrowingForm))
      << "no window \"" << ThrowingForm->Caption << "\" with a Draw button";

  testing::internal::CaptureStderr();
  const std::vector<TShownMessage> Shown = Driver->ClickThenClose(2);
  const std::string Reported = testing::internal::GetCapturedStderr();

  EXPECT_EQ(ThrowingForm->Clicks, 2);
  EXPECT_NE(Reported.find(": click 1\n"), std::string::npos) << Reported;
  EXPECT_NE(Reported.find(": click 2\n"), std::string::npos) << Reported;
  if (Driver->ShowsExceptions()) {
    ASSERT_EQ(Shown.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Shown[i].Text, "click " + std::to_string(i + 1));
      EXPECT_EQ(Shown[i].Caption, Driver->ProgramTitle());
      EXPECT_TRUE(Shown[i].OwnedByTheWindow) << "the box belongs to the form";
    }
  } else {
    EXPECT_TRUE(Shown.empty());
  }
  delete ThrowingForm;
  ThrowingForm = nullptr;
}

// What a screen reader is told of the drawing area: an image named for what it shows, empty
// until the first Draw.
TEST_F(MainWindow, TheDrawingAreaIsAnImageNamedForThePicture) {
  const auto Role = Driver->AccessibleRole(TWindowPart::Area);
  const auto Before = Driver->AccessibleName(TWindowPart::Area);
  if (!Role || !Before)
    GTEST_SKIP() << "the driver cannot ask an accessibility client's questions";
  EXPECT_EQ(*Role, "graphic");
  EXPECT_EQ(*Before, std::string(WindowFacts::PictureText) + WindowFacts::PictureEmptyText);
  EXPECT_EQ(Driver->AccessibleName(TWindowPart::Button), WindowLayout::ButtonCaption);
  Driver->Click();
  EXPECT_TRUE(WaitFor([&] {
    return Driver->AccessibleName(TWindowPart::Area) == std::string(WindowFacts::PictureText);
  })) << "after Draw the area is named \""
      << Driver->AccessibleName(TWindowPart::Area).value_or("") << "\"";
}

// After each Draw a screen reader is told that it has finished: twice for two presses.
TEST_F(MainWindow, EachDrawIsAnnounced) {
  if (!Driver->Announcements())
    GTEST_SKIP() << "the driver cannot listen to what an accessibility client is told";
  for (std::size_t Press = 1; Press <= 2; ++Press) {
    Driver->Click();
    EXPECT_TRUE(WaitFor([&] { return Driver->Announcements()->size() >= Press; }, 2))
        << "press " << Press << ": nothing said within 2 s";
    const std::vector<std::string> Said = *Driver->Announcements();
    ASSERT_EQ(Said.size(), Press) << "press " << Press;
    EXPECT_EQ(Said.back(), WindowFacts::DrawFinishedText) << "press " << Press;
  }
}

}  // namespace
