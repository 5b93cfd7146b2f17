// The main window as a user meets it, on the offscreen platform: built from its description,
// clicked with real mouse events, and read back both from its canvas and from the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "Application.h"
#include "JuliaModel.h"
#include "Unit1.h"

namespace {

QWidget* Window(const TForm& Form) {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->windowTitle() == QString::fromStdString(Form.Caption))
      return W;
  return nullptr;
}

QPushButton* DrawButton(QWidget* Window) {
  for (QPushButton* B : Window->findChildren<QPushButton*>())
    if (B->text() == "Draw")
      return B;
  return nullptr;
}

// The drawing area's widget: the child at its stored position.
QWidget* DrawingArea(QWidget* Window) {
  for (QWidget* W : Window->findChildren<QWidget*>())
    if (W->geometry() == QRect(8, 8, 630, 460) && qobject_cast<QPushButton*>(W) == nullptr)
      return W;
  return nullptr;
}

const std::vector<uint32_t>& ModelPicture() {
  static const std::vector<uint32_t> Picture = JuliaModel::Picture();
  return Picture;
}

// Counts the pixels that differ from the model, reporting the first few.
template <class TPixelAt>
int CountDifferences(TPixelAt PixelAt) {
  int Differences = 0;
  for (int y = 0; y < JuliaModel::PictureHeight; ++y)
    for (int x = 0; x < JuliaModel::PictureWidth; ++x) {
      const uint32_t Expected = ModelPicture()[JuliaModel::PixelIndex(x, y)];
      const uint32_t Actual = PixelAt(x, y);
      if (Actual != Expected && ++Differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << Actual << " vs model "
                      << Expected;
    }
  return Differences;
}

uint32_t ToColor(QRgb Rgb) {
  return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
}

int CanvasDifferences() {
  return CountDifferences([](int x, int y) { return Form1->PaintBox1->Canvas->GetPixel(x, y); });
}

// What the window shows, as the window system would put it on screen.
int ScreenDifferences() {
  const QImage Shown = DrawingArea(Window(*Form1))->grab().toImage();
  return CountDifferences([&](int x, int y) { return ToColor(Shown.pixel(x, y)); });
}

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
    QApplication::processEvents();
    Shown = Window(*Form1);
    ASSERT_NE(Shown, nullptr);
    Button = DrawButton(Shown);
    ASSERT_NE(Button, nullptr);
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }

  void ClickDraw() {
    QTest::mouseClick(Button, Qt::LeftButton);
    QApplication::processEvents();
  }

  QWidget* Shown = nullptr;
  QPushButton* Button = nullptr;
};

TEST_F(MainWindow, IsBuiltFromItsDescription) {
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Shown->pos(), QPoint(309, 186));
  EXPECT_EQ(Shown->size(), QSize(650, 515));
  EXPECT_EQ(Button->geometry(), QRect(8, 480, 75, 25));
  ASSERT_NE(DrawingArea(Shown), nullptr);
  EXPECT_EQ(Shown->findChildren<QWidget*>().size(), 2);
  EXPECT_EQ(QApplication::focusWidget(), Button);
  // The application icon, in all its sizes.
  const QList<QSize> IconSizes = Shown->windowIcon().availableSizes();
  for (const int Size : {16, 32, 48, 64, 128, 256})
    EXPECT_TRUE(IconSizes.contains(QSize(Size, Size))) << "no " << Size << " px icon";
}

TEST_F(MainWindow, PaintsNothingBeforeTheFirstDraw) {
  EXPECT_EQ(Form1->PaintBox1->Canvas->GetPixel(315, 230), clNone);
  const QImage Screen = Shown->grab().toImage();
  const QRgb Background = Screen.pixel(3, 3);
  int Painted = 0;
  for (int y = 8; y < 468; ++y)
    for (int x = 8; x < 638; ++x)
      Painted += Screen.pixel(x, y) != Background;
  EXPECT_EQ(Painted, 0);
}

TEST_F(MainWindow, ClickingDrawPaintsTheModelsPicture) {
  ClickDraw();
  EXPECT_EQ(CanvasDifferences(), 0);
  EXPECT_EQ(ScreenDifferences(), 0);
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
  Shown->hide();
  QApplication::processEvents();
  Shown->resize(300, 200);
  Shown->show();
  Shown->resize(900, 700);
  QApplication::processEvents();
  EXPECT_EQ(Button->geometry(), QRect(8, 480, 75, 25));
  EXPECT_EQ(DrawingArea(Shown)->geometry(), QRect(8, 8, 630, 460));
  EXPECT_EQ(ScreenDifferences(), 0);
}

TEST_F(MainWindow, ClosingTheMainWindowEndsTheLoop) {
  QTimer::singleShot(0, [] { Form1->Close(); });
  Application->Run();
  EXPECT_FALSE(Form1->Visible());
}

// A form whose handler throws: the default handling reports it and the loop goes on.
class TThrowingForm : public TForm {
 public:
  TButton* Button1 = nullptr;
  int Clicks = 0;
  void Button1Click(TObject*) { throw std::runtime_error("click " + std::to_string(++Clicks)); }
};
TThrowingForm* ThrowingForm = nullptr;
const TFormClass<TThrowingForm> TThrowingFormClass{
    "TThrowingForm",
    {FormField("Button1", &TThrowingForm::Button1)},
    {FormHandler("Button1Click", &TThrowingForm::Button1Click)}};

TEST(EventLoop, AnExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
  Application->CreateForm(TThrowingFormClass, ThrowingForm);
  ASSERT_EQ(Application->MainForm(), ThrowingForm);
  QPushButton* Button = DrawButton(Window(*ThrowingForm));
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
  const struct {
    int Step, Blue;
  } Ramp[] = {{1, 50}, {2, 100}, {3, 150}, {4, 200}, {5, 250}, {6, 45},  {7, 95},
              {51, 0}, {52, 50}, {102, 0}, {153, 0}, {204, 0}, {255, 0}, {256, 50}};
  for (const auto& Shade : Ramp) {
    EXPECT_EQ(EscapeColor(Shade.Step), TColor(Shade.Blue) << 16) << "step " << Shade.Step;
    EXPECT_EQ(EscapeColor(Shade.Step), JuliaModel::BlueOfStep(Shade.Step));
  }
}

}  // namespace
