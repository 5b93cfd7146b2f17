/*
 * Clears and reads a borrowed picture, checking positions against the size SetTarget cached.
 */
#include "Graphics.h"

void TCanvas::Clear() {
  // With a bsClear brush the old pixels stay.
  if (FTarget != nullptr && Brush.Style == TBrushStyle::bsSolid)
    FTarget->Fill(Brush.Color);
}

TColor TCanvas::GetPixel(int X, int Y) const {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
    return clNone;
  return FTarget->GetPixel(X, Y);
}

void TCanvas::SetTarget(TCanvasTarget* ATarget) {
  FTarget = ATarget;
  // A null target detaches the canvas and zeroes its size.
  FWidth = ATarget != nullptr ? ATarget->PixelWidth() : 0;
  FHeight = ATarget != nullptr ? ATarget->PixelHeight() : 0;
}
