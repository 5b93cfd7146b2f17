// Stands between a drawing area's canvas and the back end's picture and records in what order
// the canvas sets pixels. The canvas writes into the picture's memory itself and reports now and
// then; at each report the recorder finds the pixels that changed since the last one, so it
// sees the order of the drawing a report at a time. Everything goes on to the back end as
// before, flushes included.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "PictureGrid.h"

class TPlotRecorder : public TCanvasTarget {
 public:
  // Canvas must have its target (the drawing area exists on screen).
  explicit TPlotRecorder(TCanvas& Canvas) : FCanvas(Canvas), FInner(*Canvas.Target()) {
    Canvas.SetTarget(this);
    TakeSnapshot();
  }
  ~TPlotRecorder() override { FCanvas.SetTarget(&FInner); }
  TPlotRecorder(const TPlotRecorder&) = delete;
  TPlotRecorder& operator=(const TPlotRecorder&) = delete;

  // Canvas positions y * Width + x, one list a report, in the order of the reports (within a
  // report in memory order: which of them came first is not seen).
  const std::vector<std::vector<int>>& Reports() const { return FReports; }
  // Pixels set since the last fill.
  int PixelCount() const { return FPixelCount; }
  int Fills() const { return FFills; }
  // PixelCount just before each fill: how far the Draw before had come when the next began.
  const std::vector<int>& PixelsBeforeFills() const { return FPixelsBeforeFills; }
  // Called once, at the next report, before it goes on to the back end: a test can make input
  // arrive in the middle of a Draw.
  void AtNextReport(std::function<void()> Do) { FAtNextReport = std::move(Do); }
  bool Reported() const { return !FReports.empty(); }

  TPixelMap PixelMap() override { return FInner.PixelMap(); }
  void Fill(TColor Color) override {
    FPixelsBeforeFills.push_back(FPixelCount);
    FInner.Fill(Color);
    TakeSnapshot();
    FReports.clear();
    FPixelCount = 0;
    ++FFills;
  }
  void PixelsChanged() override {
    const TPixelMap Map = FInner.PixelMap();
    std::vector<int> Changed;
    for (int y = 0; y < Map.Height; ++y)
      for (int x = 0; x < Map.Width; ++x) {
        std::uint32_t& Before = FSnapshot[y * Map.Width + x];
        if (const std::uint32_t Now = Map.Pixels[y * Map.Stride + x]; Now != Before) {
          Before = Now;
          Changed.push_back(y * Map.Width + x);
        }
      }
    FPixelCount += static_cast<int>(Changed.size());
    FReports.push_back(std::move(Changed));
    if (FAtNextReport)
      std::exchange(FAtNextReport, nullptr)();
    FInner.PixelsChanged();
  }
  TColor GetPixel(int X, int Y) const override { return FInner.GetPixel(X, Y); }

 private:
  void TakeSnapshot() {
    const TPixelMap Map = FInner.PixelMap();
    FSnapshot.assign(static_cast<std::size_t>(Map.Width) * Map.Height, 0);
    for (int y = 0; y < Map.Height; ++y)
      for (int x = 0; x < Map.Width; ++x)
        FSnapshot[y * Map.Width + x] = Map.Pixels[y * Map.Stride + x];
  }

  TCanvas& FCanvas;
  TCanvasTarget& FInner;
  std::vector<std::uint32_t> FSnapshot;
  std::vector<std::vector<int>> FReports;
  std::vector<int> FPixelsBeforeFills;
  std::function<void()> FAtNextReport;
  int FPixelCount = 0;
  int FFills = 0;
};

// The canvas positions Draw plots, in the order it plots them: column by column from the left,
// each from the top, the samples that escape (StepAt(c, r) != 0) and fall inside the area.
template <class TStepAt>
std::vector<int> PlotOrder(TStepAt StepAt) {
  std::vector<int> Order;
  for (int c = 1; c < PictureGrid::Width; ++c)
    for (int r = 1; r < PictureGrid::Height; ++r)
      if (StepAt(c, r) != 0)
        Order.push_back(PictureGrid::PixelIndex(c, r));
  return Order;
}

// Whether Reports set exactly the positions of Order, report by report in Order's order: the
// first report the first positions of Order, the next the ones after, and so on. Returns what
// breaks that, or an empty string.
inline std::string PlotOrderViolation(const std::vector<std::vector<int>>& Reports,
                                      const std::vector<int>& Order) {
  std::vector<int> Rank(*std::max_element(Order.begin(), Order.end()) + 1, -1);
  for (int I = 0; I < static_cast<int>(Order.size()); ++I)
    Rank[Order[I]] = I;
  int Next = 0;
  for (int R = 0; R < static_cast<int>(Reports.size()); ++R) {
    std::vector<int> Ranks;
    for (const int Position : Reports[R]) {
      if (Position >= static_cast<int>(Rank.size()) || Rank[Position] < 0)
        return "report " + std::to_string(R) + " sets position " + std::to_string(Position) +
               ", which is not to be plotted";
      Ranks.push_back(Rank[Position]);
    }
    std::sort(Ranks.begin(), Ranks.end());
    for (const int Got : Ranks)
      if (Got != Next++)
        return "report " + std::to_string(R) + " sets plot number " + std::to_string(Got) +
               " where number " + std::to_string(Next - 1) + " was due";
  }
  if (Next != static_cast<int>(Order.size()))
    return std::to_string(Next) + " of " + std::to_string(Order.size()) + " pixels were plotted";
  return {};
}

// What a Draw watched by Recorder must show: one fill, every pixel set in Order's order, and the
// drawing area painted while Draw ran, not only at its end. PaintedAt holds the recorder's
// PixelCount at each paint of the area.
inline void ExpectDrawShownInPlotOrder(const TPlotRecorder& Recorder, const std::vector<int>& Order,
                                       const std::vector<int>& PaintedAt) {
  EXPECT_EQ(Recorder.Fills(), 1);
  EXPECT_EQ(PlotOrderViolation(Recorder.Reports(), Order), "");
  const auto PartWay = std::count_if(PaintedAt.begin(), PaintedAt.end(), [&](int Pixels) {
    return Pixels > 0 && Pixels < static_cast<int>(Order.size());
  });
  std::printf("%u reports, %u paints, %d of them part-way\n",
              static_cast<unsigned>(Recorder.Reports().size()),
              static_cast<unsigned>(PaintedAt.size()), static_cast<int>(PartWay));
  EXPECT_GT(PartWay, 0) << "the area painted only once Draw had ended";
  ASSERT_FALSE(PaintedAt.empty());
  EXPECT_EQ(PaintedAt.back(), static_cast<int>(Order.size()));
}

// What Draws Draws watched by Recorder must show when each begins only once the one before has
// ended: every fill after the first comes once all of Order is plotted, and the last Draw plots
// Order in its order. A fill part-way through a Draw is a Draw begun inside another.
inline void ExpectDrawsOneAfterAnother(const TPlotRecorder& Recorder, const std::vector<int>& Order,
                                       int Draws) {
  const std::vector<int>& Before = Recorder.PixelsBeforeFills();
  for (int Draw = 1; Draw < static_cast<int>(Before.size()); ++Draw)
    EXPECT_EQ(Before[Draw], static_cast<int>(Order.size()))
        << "Draw " << Draw + 1 << " began when Draw " << Draw << " had set " << Before[Draw]
        << " of its " << Order.size() << " pixels";
  EXPECT_EQ(Recorder.Fills(), Draws);
  EXPECT_EQ(PlotOrderViolation(Recorder.Reports(), Order), "") << "the last Draw";
}
