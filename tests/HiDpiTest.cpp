// On a screen scaled by 2 the window and its children scale as one, and every canvas pixel
// is a crisp 2 x 2 block of identical device pixels: no smoothing, no seams.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "Application.h"
#include "JuliaModel.h"
#include "Unit1.h"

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
  EXPECT_EQ(Window->size(), QSize(650, 515));
  EXPECT_EQ(Button->geometry(), QRect(8, 480, 75, 25));

  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
  const QImage Screen = Window->grab().toImage();
  ASSERT_EQ(Screen.size(), QSize(1300, 1030));

  const std::vector<uint32_t> Picture = JuliaModel::Picture();
  int Wrong = 0;
  for (int y = 0; y < 460; ++y)
    for (int x = 0; x < 630; ++x) {
      const uint32_t Expected = Picture[JuliaModel::PixelIndex(x, y)];
      for (int Dy = 0; Dy < 2; ++Dy)
        for (int Dx = 0; Dx < 2; ++Dx) {
          const QRgb Rgb = Screen.pixel(2 * (8 + x) + Dx, 2 * (8 + y) + Dy);
          if (RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb)) != Expected && ++Wrong <= 5)
            ADD_FAILURE() << "canvas pixel (" << x << ", " << y << ") device offset (" << Dx << ", "
                          << Dy << ")";
        }
    }
  EXPECT_EQ(Wrong, 0);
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
