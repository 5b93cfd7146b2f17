// The canvas that draws on a drawing area, and what it draws on.
#pragma once

#include <cstdint>

#include "Color.h"
#include "Object.h"

// The memory of a picture: Height rows of Width pixels, row y starting Stride pixels after row
// y - 1, each pixel 0xTTRRGGBB where TT is the picture's own fixed top byte.
struct TPixelMap {
  std::uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  std::uint32_t TopByte = 0;
};

// A colour as a pixel of such a picture, and back.
constexpr std::uint32_t PixelOf(TColor Color, std::uint32_t TopByte) {
  return TopByte | (std::uint32_t{Red(Color)} << 16) | (std::uint32_t{Green(Color)} << 8) |
         Blue(Color);
}
constexpr TColor ColorOfPixel(std::uint32_t Pixel) {
  return RGBToColor((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF);
}

// What a canvas draws on: a fixed-size picture kept by the windowing back end. The canvas
// writes single pixels into the picture's memory itself and tells the target now and then that
// it did: a call per pixel, or keeping track of where the changes are, would cost a drawing made
// of single pixels more than the pixels themselves.
class TCanvasTarget {
 public:
  virtual ~TCanvasTarget() = default;
  // The same memory for as long as the target lives.
  virtual TPixelMap PixelMap() = 0;
  virtual void Fill(TColor Color) = 0;
  // The canvas has set pixels since it last said so.
  virtual void PixelsChanged() = 0;
  // Positions are already clipped to the picture.
  virtual TColor GetPixel(int X, int Y) const = 0;
};

// What Clear fills the area with.
class TBrush {
 public:
  TColor Color = clWhite;
};

class TCanvas : public TObject {
 public:
  TBrush Brush;

  // Fills the whole area with the brush.
  void Clear();
  // Positions outside the area are discarded.
  void SetPixel(int X, int Y, TColor Color) {
    if (X < 0 || Y < 0 || X >= FMap.Width || Y >= FMap.Height)
      return;
    FMap.Pixels[Y * FMap.Stride + X] = PixelOf(Color, FMap.TopByte);
    if (--FUntilReport == 0)
      ReportPixelsChanged();
  }
  // clNone outside the area, before anything was drawn, or with nothing to draw on.
  TColor GetPixel(int X, int Y);

  // The back end hands the canvas its picture once the control exists on screen.
  void SetTarget(TCanvasTarget* ATarget);
  TCanvasTarget* Target() const { return FTarget; }
  // Tells the target if pixels were set since it was last told.
  void ReportPixelsChanged();

 private:
  // Set pixels are told to the target in batches: often enough for the back end to show a
  // long drawing as it goes, at a cost that does not count per pixel.
  static constexpr int PixelsPerReport = 256;

  TCanvasTarget* FTarget = nullptr;
  // Empty (Width 0) without a target.
  TPixelMap FMap;
  // Pixels set since the last report: PixelsPerReport - FUntilReport.
  int FUntilReport = PixelsPerReport;
};
