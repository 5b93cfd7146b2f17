// The canvas writes pixels into its target's memory itself and tells the target about them in
// batches. A picture in plain memory, with a gap after every row and guard pixels around it,
// shows where every write lands and when the target is told.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace {

class TMemoryTarget : public TCanvasTarget {
 public:
  static constexpr int Width = 7, Height = 5, Stride = 9, Guard = 16;
  static constexpr std::uint32_t Untouched = 0xDEADBEEF;

  std::vector<std::uint32_t> Memory =
      std::vector<std::uint32_t>(Guard + Height * Stride + Guard, Untouched);
  int Reports = 0;
  bool Filled = false;

  std::uint32_t At(int X, int Y) const { return Memory[Guard + Y * Stride + X]; }
  int Touched() const {
    int Count = 0;
    for (const std::uint32_t Pixel : Memory)
      Count += Pixel != Untouched;
    return Count;
  }

  TPixelMap PixelMap() override {
    return {Memory.data() + Guard, Width, Height, Stride, 0xAB000000};
  }
  void Fill(TColor) override { Filled = true; }
  void PixelsChanged() override { ++Reports; }
  TColor GetPixel(int X, int Y) const override { return At(X, Y); }
};

TEST(Canvas, SetsPixelsInTheTargetsFormatAndDiscardsThoseOutside) {
  TMemoryTarget Target;
  TCanvas Canvas;
  Canvas.SetTarget(&Target);

  // 0xTTRRGGBB from red 0x12, green 0x34, blue 0x56, with the target's top byte.
  const TColor Color = RGBToColor(0x12, 0x34, 0x56);
  const std::uint32_t Expected = 0xAB123456;
  struct TCorner {
    int X, Y;
  };
  for (const TCorner P :
       {TCorner{0, 0}, TCorner{6, 0}, TCorner{0, 4}, TCorner{6, 4}, TCorner{3, 2}})
    Canvas.SetPixel(P.X, P.Y, Color);
  EXPECT_EQ(Target.At(0, 0), Expected);
  EXPECT_EQ(Target.At(6, 0), Expected);
  EXPECT_EQ(Target.At(0, 4), Expected);
  EXPECT_EQ(Target.At(6, 4), Expected);
  EXPECT_EQ(Target.At(3, 2), Expected);

  for (const TCorner P :
       {TCorner{-1, 0}, TCorner{0, -1}, TCorner{7, 0}, TCorner{0, 5}, TCorner{7, 4}, TCorner{8, 1},
        TCorner{INT_MIN, 0}, TCorner{0, INT_MAX}, TCorner{-1, -1}})
    Canvas.SetPixel(P.X, P.Y, clBlack);
  EXPECT_EQ(Target.Touched(), 5) << "a discarded pixel was written somewhere";
}

TEST(Canvas, TellsTheTargetInBatchesAndWhenAsked) {
  TMemoryTarget Target;
  TCanvas Canvas;
  Canvas.SetTarget(&Target);

  Canvas.ReportPixelsChanged();
  EXPECT_EQ(Target.Reports, 0) << "nothing was set";

  for (int i = 0; i < 3 * 256 + 10; ++i)
    Canvas.SetPixel(i % 7, i % 5, clWhite);
  EXPECT_EQ(Target.Reports, 3);
  // Pixels outside the area are not changes.
  for (int i = 0; i < 1000; ++i)
    Canvas.SetPixel(-1, 0, clWhite);
  EXPECT_EQ(Target.Reports, 3);

  Canvas.ReportPixelsChanged();
  EXPECT_EQ(Target.Reports, 4);
  Canvas.ReportPixelsChanged();
  EXPECT_EQ(Target.Reports, 4);

  // Reading a pixel brings the target up to date first.
  Canvas.SetPixel(1, 1, clWhite);
  EXPECT_EQ(Canvas.GetPixel(1, 1), 0xABFFFFFF);
  EXPECT_EQ(Target.Reports, 5);
}

TEST(Canvas, WithoutATargetDrawsNothing) {
  TCanvas Canvas;
  Canvas.SetPixel(0, 0, clWhite);
  Canvas.Clear();
  Canvas.ReportPixelsChanged();
  EXPECT_EQ(Canvas.GetPixel(0, 0), clNone);

  // Let go of a target: what was set is told to it, and nothing reaches it after.
  TMemoryTarget Target;
  Canvas.SetTarget(&Target);
  Canvas.SetPixel(0, 0, clWhite);
  Canvas.SetTarget(nullptr);
  EXPECT_EQ(Target.Reports, 1);
  Canvas.SetPixel(1, 0, clWhite);
  Canvas.Clear();
  EXPECT_EQ(Target.Touched(), 1);
  EXPECT_FALSE(Target.Filled);
}

}  // namespace
