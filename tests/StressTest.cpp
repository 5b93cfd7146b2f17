// Many Draws in a row give the same picture every time. The sanitizer build runs this with
// JULIASET_STRESS_DRAWS=500.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "Application.h"
#include "MainWindowTest.h"
#include "ModelTables.h"
#include "PictureGrid.h"
#include "Unit1.h"

namespace {

// Without the variable the count is 10. A set value goes through std::stoi, which throws on text
// that doesn't start with a number.
int DrawCount() {
  const char* Count = std::getenv("JULIASET_STRESS_DRAWS");
  return Count != nullptr ? std::stoi(Count) : 10;
}

// Goes row by row, so pixel (x, y) lands at index y * Width + x. The test compares whole vectors,
// so this order has to match the model's.
std::vector<TColor> CanvasPixels() {
  std::vector<TColor> Pixels;
  Pixels.reserve(PictureGrid::Width * PictureGrid::Height);
  for (int y = 0; y < PictureGrid::Height; ++y)
    for (int x = 0; x < PictureGrid::Width; ++x)
      Pixels.push_back(Form1->PaintBox1->Canvas->GetPixel(x, y));
  return Pixels;
}

class Stress : public TMainWindowTest {};

TEST_F(Stress, ManyDrawsInARowGiveTheModelsPictureEveryTime) {
  const std::vector<uint32_t>& Expected = ModelTables::Picture();
  const int Draws = DrawCount();
  int Different = 0;
  for (int Draw = 1; Draw <= Draws; ++Draw) {
    ClickDraw();
    // The increment runs only on a mismatch, so five bad draws give three messages here and a
    // count of 5 below.
    if (CanvasPixels() != Expected && ++Different <= 3)
      ADD_FAILURE() << "draw " << Draw << " differs from the model";
  }
  EXPECT_EQ(Different, 0) << "of " << Draws << " draws";
}

}  // namespace
