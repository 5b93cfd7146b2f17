#include "Canvas.h"

void TCanvas::Clear() {
  if (FTarget != nullptr)
    FTarget->Fill(Brush.Color);
}

TColor TCanvas::GetPixel(int X, int Y) {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FMap.Width || Y >= FMap.Height)
    return clNone;
  ReportChanges();
  return FTarget->GetPixel(X, Y);
}

void TCanvas::SetTarget(TCanvasTarget* ATarget) {
  ReportChanges();
  FTarget = ATarget;
  FMap = ATarget != nullptr ? ATarget->PixelMap() : TPixelMap{};
}

void TCanvas::ReportChanges() {
  if (FUntilReport != PixelsPerReport && FTarget != nullptr)
    FTarget->PixelsSet();
  FUntilReport = PixelsPerReport;
}
