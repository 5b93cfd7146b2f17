// On a screen scaled by 2 the window and its children scale as one, and every canvas pixel
// is a crisp 2 x 2 block of identical device pixels: no smoothing, no seams.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "Application.h"
#include "JuliaModel.h"
#include "PictureCompare.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

TEST(HiDpi, EachCanvasPixelIsATwoByTwoBlock) {
  Application->CreateForm(TForm1Class, Form1);
  Form1->Show();
  QApplication::processEvents();
  QWidget* Window = QApplication::topLevelWidgets().value(0);
  ASSERT_NE(Window, nullptr);
  ASSERT_EQ(Window->devicePixelRatio(), 2.0);
  QPushButton* Button = Window->findChild<QPushButton*>();
  ASSERT_NE(Button, nullptr);
  // Logical geometry is unchanged; the device pixels double.
  EXPECT_EQ(Window->size(), QSize(WindowLayout::ClientWidth, WindowLayout::ClientHeight));
  const WindowLayout::TBox& ButtonBox = WindowLayout::Button1;
  EXPECT_EQ(Button->geometry(),
            QRect(ButtonBox.Left, ButtonBox.Top, ButtonBox.Width, ButtonBox.Height));

  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
  const QImage Screen = Window->grab().toImage();
  ASSERT_EQ(Screen.size(), QSize(2 * WindowLayout::ClientWidth, 2 * WindowLayout::ClientHeight));

  const std::vector<uint32_t> Picture = JuliaModel::Picture();
  const WindowLayout::TBox& Area = WindowLayout::PaintBox1;
  for (int Dy = 0; Dy < 2; ++Dy)
    for (int Dx = 0; Dx < 2; ++Dx) {
      SCOPED_TRACE("device offset (" + std::to_string(Dx) + ", " + std::to_string(Dy) + ")");
      EXPECT_EQ(CountDifferences(Picture,
                                 [&](int x, int y) {
                                   const QRgb Rgb = Screen.pixel(2 * (Area.Left + x) + Dx,
                                                                 2 * (Area.Top + y) + Dy);
                                   return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
                                 }),
                0);
    }
  delete Form1;
  Form1 = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "2", 1);
  const TApplicationModule Forms;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
