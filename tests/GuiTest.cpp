// The main window as a user meets it, on the offscreen platform: built from its description,
// clicked with real mouse events, and read back both from its canvas and from the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "Application.h"
#include "KnownSamples.h"
#include "MainWindowTest.h"
#include "ModelPicture.h"
#include "ModelTables.h"
#include "PictureCompare.h"
#include "PlotRecorder.h"
#include "ThrowingForm.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

QRect BoxOf(const WindowLayout::TBox& Box) {
  return QRect(Box.Left, Box.Top, Box.Width, Box.Height);
}

uint32_t ToColor(QRgb Rgb) {
  return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
}

int CanvasDifferences() {
  return CountDifferences(ModelTables::Picture(),
                          [](int x, int y) { return Form1->PaintBox1->Canvas->GetPixel(x, y); });
}

// What the drawing area shows, as the window system would put it on screen.
int ScreenDifferences(QWidget* Area) {
  const QImage Shown = Area->grab().toImage();
  return CountDifferences(ModelTables::Picture(),
                          [&](int x, int y) { return ToColor(Shown.pixel(x, y)); });
}

// Calls OnPaint whenever the widget paints.
class TPaintWatcher : public QObject {
 public:
  TPaintWatcher(QWidget* Widget, std::function<void()> AOnPaint) : OnPaint(std::move(AOnPaint)) {
    Widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      OnPaint();
    return false;
  }

 private:
  std::function<void()> OnPaint;
};

class MainWindow : public TMainWindowTest {};

TEST_F(MainWindow, IsBuiltFromItsDescription) {
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Window->pos(), QPoint(WindowLayout::FormLeft, WindowLayout::FormTop));
  EXPECT_EQ(Window->size(), QSize(WindowLayout::ClientWidth, WindowLayout::ClientHeight));
  EXPECT_EQ(Button->geometry(), BoxOf(WindowLayout::Button1));
  EXPECT_EQ(Area->geometry(), BoxOf(WindowLayout::PaintBox1));
  EXPECT_EQ(Window->findChildren<QWidget*>().size(), 2);
  EXPECT_EQ(QApplication::focusWidget(), Button);
  // The application icon, in all its sizes.
  const QList<QSize> IconSizes = Window->windowIcon().availableSizes();
  for (const int Size : WindowLayout::IconSizes)
    EXPECT_TRUE(IconSizes.contains(QSize(Size, Size))) << "no " << Size << " px icon";
}

TEST_F(MainWindow, PaintsNothingBeforeTheFirstDraw) {
  EXPECT_EQ(Form1->PaintBox1->Canvas->GetPixel(315, 230), clNone);
  const QImage Screen = Window->grab().toImage();
  const QRgb Background = Screen.pixel(3, 3);
  int Painted = 0;
  const WindowLayout::TBox& Area = WindowLayout::PaintBox1;
  for (int y = Area.Top; y < Area.Bottom(); ++y)
    for (int x = Area.Left; x < Area.Right(); ++x)
      Painted += Screen.pixel(x, y) != Background;
  EXPECT_EQ(Painted, 0);
}

TEST_F(MainWindow, ClickingDrawPaintsTheModelsPicture) {
  ClickDraw();
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(Area), 0);
}

struct TKey {
  const char* Name;
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
};

class KeyOnTheFocusedButton : public MainWindow, public testing::WithParamInterface<TKey> {};

// Space, Return and the keypad's Enter each press the focused button.
TEST_P(KeyOnTheFocusedButton, Draws) {
  ASSERT_EQ(QApplication::focusWidget(), Button);
  QTest::keyClick(Button, GetParam().Key, GetParam().Modifiers);
  QApplication::processEvents();
  EXPECT_EQ(CanvasDifferences(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnTheFocusedButton,
                         testing::Values(TKey{"Space", Qt::Key_Space, Qt::NoModifier},
                                         TKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                         TKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const testing::TestParamInfo<TKey>& Info) { return Info.param.Name; });

// Wayland compositors find a window's icon through its app id, which must be the name of the
// desktop entry that is installed, without ".desktop".
TEST(DesktopEntry, TheAppIdIsTheDesktopEntrysName) {
  const QString Name = QGuiApplication::desktopFileName();
  EXPECT_EQ(Name.toStdString(), "org.juliaset.juliaset");
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(JULIASET_SOURCE_DIR "/resources/linux/") + Name +
                                QStringLiteral(".desktop")))
      << "no resources/linux/" << Name.toStdString() << ".desktop";
}

TEST_F(MainWindow, TwoDrawsGiveTheSamePicture) {
  ClickDraw();
  // Whatever was on the canvas before, Draw starts from white.
  Form1->PaintBox1->Canvas->SetPixel(315, 230, clBlack);
  ClickDraw();
  EXPECT_EQ(CanvasDifferences(), 0);
}

// The picture is kept, so the window system can ask for it again at any time.
TEST_F(MainWindow, PictureSurvivesHidingResizingAndShowingAgain) {
  ClickDraw();
  Window->hide();
  QApplication::processEvents();
  Window->resize(300, 200);
  Window->show();
  Window->resize(900, 700);
  QApplication::processEvents();
  EXPECT_EQ(Button->geometry(), BoxOf(WindowLayout::Button1));
  EXPECT_EQ(Area->geometry(), BoxOf(WindowLayout::PaintBox1));
  EXPECT_EQ(ScreenDifferences(Area), 0);
}

// Draw plots column by column from the left, each column from the top, and the area shows the
// picture as it grows: it paints part-way through, not only once Draw has returned.
TEST_F(MainWindow, DrawPlotsInPlotOrderAndShowsThePictureAsItGrows) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  std::vector<int> PaintedAt;  // pixels set when the area painted
  const TPaintWatcher Watcher(Area, [&] { PaintedAt.push_back(Recorder.PixelCount()); });
  ClickDraw();

  ExpectDrawShownInPlotOrder(Recorder, PlotOrder(ModelTables::EscapeStep), PaintedAt);
}

// Input that arrives while Draw runs waits for it: a click and a key queued during a Draw each
// start a Draw of their own once it has ended, one after another.
TEST_F(MainWindow, InputDuringADrawIsHandledAfterItInTurn) {
  TPlotRecorder Recorder(*Form1->PaintBox1->Canvas);
  Recorder.AtNextReport([&] {
    const QPointF Centre = QRectF(Button->rect()).center();
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(
          Button, new QMouseEvent(Type, Centre, Button->mapToGlobal(Centre), Qt::LeftButton,
                                  Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier));
    for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(Button, new QKeyEvent(Type, Qt::Key_Space, Qt::NoModifier, " "));
  });
  ClickDraw();
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Recorder.Fills() < 3 && std::chrono::steady_clock::now() < Deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(Recorder.Reported()) << "Draw never reported its pixels";
  ExpectDrawsOneAfterAnother(Recorder, PlotOrder(ModelTables::EscapeStep), 3);
}

TEST_F(MainWindow, ClosingTheMainWindowEndsTheLoop) {
  QTimer::singleShot(0, [] { Form1->Close(); });
  // Should the close not end it, the loop is ended after a deadline, and the test fails.
  bool EndedByDeadline = false;
  QTimer Deadline;
  Deadline.setSingleShot(true);
  QObject::connect(&Deadline, &QTimer::timeout, [&EndedByDeadline] {
    EndedByDeadline = true;
    QCoreApplication::exit(0);
  });
  Deadline.start(5000);
  Application->Run();
  EXPECT_FALSE(EndedByDeadline) << "the loop still ran 5 s after the main window was closed";
  EXPECT_FALSE(Form1->Visible());
}

// A handler that throws: the default handling reports it and the loop goes on.
TEST(EventLoop, AnExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
  Application->CreateForm(TThrowingFormClass, ThrowingForm);
  ASSERT_EQ(Application->MainForm(), ThrowingForm);
  QPushButton* Button = DrawButtonOf(ShownWindowOf(*ThrowingForm));
  ASSERT_NE(Button, nullptr);

  testing::internal::CaptureStderr();
  QTimer::singleShot(0, [Button] { QTest::mouseClick(Button, Qt::LeftButton); });
  QTimer::singleShot(10, [Button] { QTest::mouseClick(Button, Qt::LeftButton); });
  QTimer::singleShot(20, [] { ThrowingForm->Close(); });
  Application->Run();
  const std::string Reported = testing::internal::GetCapturedStderr();

  EXPECT_EQ(ThrowingForm->Clicks, 2);
  EXPECT_NE(Reported.find(": click 1\n"), std::string::npos) << Reported;
  EXPECT_NE(Reported.find(": click 2\n"), std::string::npos) << Reported;
  delete ThrowingForm;
}

TEST(EscapeColor, RampRepeatsEvery51Steps) {
  for (const TShade& Shade : BlueRamp) {
    EXPECT_EQ(EscapeColor(Shade.Step), TColor(Shade.Blue) << 16) << "step " << Shade.Step;
    EXPECT_EQ(EscapeColor(Shade.Step), ModelPicture::BlueOfStep(Shade.Step));
  }
}

}  // namespace
