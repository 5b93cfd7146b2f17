// On a scaled screen (QT_SCALE_FACTOR, built for 2 and for 1.5 on a screen the window fits at
// that scale, and for 2 on 1024 x 768, where it is laid out smaller to fit) the window and its
// children scale as one, and every canvas pixel is a solid block of identical device pixels:
// 2 x 2 at scale 2, 1 or 2 wide and high at 1.5 (and laid out smaller); no smoothing, no
// blended colours, no seams, whatever part of the area was repainted last.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "Application.h"
#include "MainWindowTest.h"
#include "ModelTables.h"
#include "OffscreenScreen.h"
#include "PictureCompare.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

const double Scale = std::stod(JULIASET_TEST_SCALE);
// The DPI the layout is at in Qt's pixels, worked out by hand: 96 where the window fits the
// screen at its scale.
constexpr int LayoutDpi = JULIASET_TEST_LAYOUT_DPI;

// A description value in Qt's pixels, each on its own, rounded to the nearest.
int Logical(int Design) {
  return (Design * LayoutDpi + 48) / 96;
}

int Device(int Logical) {
  return qRound(Logical * Scale);
}

class Scaled : public TMainWindowTest {
 protected:
  // What the window system has of the window: its backing store, in device pixels, which is
  // an image on the offscreen platform.
  QImage Screen() const {
    const auto* Store = dynamic_cast<const QImage*>(Window->backingStore()->paintDevice());
    return Store != nullptr ? Store->copy() : QImage();
  }

  // The drawing area on screen, in device pixels, against the model scaled to its size.
  int AreaDifferences(const QImage& Shown) const {
    const WindowLayout::TBox& Box = WindowLayout::PaintBox1;
    const int Left = Device(Logical(Box.Left)), Top = Device(Logical(Box.Top));
    return CountScaledDifferences(ModelTables::Picture(), Device(Logical(Box.Width)),
                                  Device(Logical(Box.Height)), [&](int X, int Y) {
                                    const QRgb Rgb = Shown.pixel(Left + X, Top + Y);
                                    return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
                                  });
  }
};

TEST_F(Scaled, TheLayoutScalesAsOne) {
  for (QWidget* W : {Window, static_cast<QWidget*>(Button), Area})
    EXPECT_EQ(W->devicePixelRatioF(), Scale);
  // Logical geometry is the description's (at the layout's DPI); the device pixels scale.
  using namespace WindowLayout;
  const auto BoxOf = [](const TBox& B) {
    return QRect(Logical(B.Left), Logical(B.Top), Logical(B.Width), Logical(B.Height));
  };
  EXPECT_EQ(Window->size(), QSize(Logical(ClientWidth), Logical(ClientHeight)));
  EXPECT_EQ(Button->geometry(), BoxOf(Button1));
  EXPECT_EQ(Area->geometry(), BoxOf(PaintBox1));
  // Never less than one device pixel to a picture pixel.
  EXPECT_GE(Device(Logical(PaintBox1.Width)), PaintBox1.Width);
  EXPECT_GE(Device(Logical(PaintBox1.Height)), PaintBox1.Height);
  const QImage Shown = Screen();
  EXPECT_EQ(Shown.size(), QSize(Device(Logical(ClientWidth)), Device(Logical(ClientHeight))));
}

TEST_F(Scaled, EachCanvasPixelIsASolidBlockOfDevicePixels) {
  ClickDraw();
  const QImage Shown = Screen();
  EXPECT_EQ(AreaDifferences(Shown), 0);
  // The picture starts on the device pixel the scaled place gives: the form's background
  // is just outside it.
  const QRgb Background = Shown.pixel(Device(Logical(4)), Device(Logical(4)));
  const int Edge = Device(Logical(8));
  for (int i = Edge; i < Edge + Device(Logical(460)); i += 7) {
    EXPECT_EQ(Shown.pixel(Edge - 1, i), Background) << "left of the area, row " << i;
    EXPECT_EQ(Shown.pixel(i, Edge - 1), Background) << "above the area, column " << i;
  }
}

// A repaint of part of the area, starting between two canvas pixels, leaves the blocks where
// they are.
TEST_F(Scaled, APartialRepaintKeepsTheBlocks) {
  ClickDraw();
  for (const QRect& Part : {QRect(101, 37, 213, 150), QRect(1, 1, 3, 3), QRect(3, 5, 1, 1),
                            QRect(0, 0, 630, 1), QRect(313, 229, 5, 5), QRect(627, 457, 3, 3)})
    Area->repaint(Part);
  QApplication::processEvents();
  EXPECT_EQ(AreaDifferences(Screen()), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM",
         OffscreenScreen::Platform(JULIASET_TEST_SCREEN_WIDTH, JULIASET_TEST_SCREEN_HEIGHT).c_str(),
         1);
  setenv("QT_SCALE_FACTOR", JULIASET_TEST_SCALE, 1);
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
