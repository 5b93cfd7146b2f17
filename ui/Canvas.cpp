/*
 * Ties the canvas to its target and passes on batches of set pixels; without a target, Clear does
 * nothing and GetPixel yields clNone.
 */
#include "Canvas.h"

void TCanvas::Clear() {
  if (FTarget != nullptr)
    FTarget->Fill(Brush.Color);
}

TColor TCanvas::GetPixel(int X, int Y) {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FMap.Width || Y >= FMap.Height)
    return clNone;
  ReportPixelsChanged();
  return FTarget->GetPixel(X, Y);
}

void TCanvas::SetTarget(TCanvasTarget* ATarget) {
  // Comes first, so that the old target hears of its last pixels.
  ReportPixelsChanged();
  FTarget = ATarget;
  FMap = ATarget != nullptr ? ATarget->PixelMap() : TPixelMap{};
}

void TCanvas::ReportPixelsChanged() {
  if (FUntilReport != PixelsPerReport && FTarget != nullptr)
    FTarget->PixelsChanged();
  FUntilReport = PixelsPerReport;
}
