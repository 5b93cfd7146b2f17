// Colours and the canvas that draws on a control.
#pragma once

#include <cstdint>

#include "Classes.h"

// 0x00BBGGRR: red in bits 0-7, green in 8-15, blue in 16-23, 0 in the top byte.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// Not a colour: what a canvas reports where nothing has been drawn.
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor RGBToColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return TColor{R} + 256 * TColor{G} + 65536 * TColor{B};
}
constexpr std::uint8_t Red(TColor Color) {
  return Color & 0xFF;
}
constexpr std::uint8_t Green(TColor Color) {
  return (Color >> 8) & 0xFF;
}
constexpr std::uint8_t Blue(TColor Color) {
  return (Color >> 16) & 0xFF;
}

// What a canvas draws on: a fixed-size picture kept by the windowing back end.
class TCanvasTarget {
 public:
  virtual ~TCanvasTarget() = default;
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
  virtual void Fill(TColor Color) = 0;
  // Positions are already clipped to the picture.
  virtual void SetPixel(int X, int Y, TColor Color) = 0;
  virtual TColor GetPixel(int X, int Y) const = 0;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

class TCanvas : public TObject {
 public:
  TBrush Brush;

  // Fills the whole area with the brush.
  void Clear();
  // Positions outside the area are discarded.
  void SetPixel(int X, int Y, TColor Color) {
    if (FTarget != nullptr && X >= 0 && Y >= 0 && X < FWidth && Y < FHeight)
      FTarget->SetPixel(X, Y, Color);
  }
  // clNone outside the area, before anything was drawn, or with nothing to draw on.
  TColor GetPixel(int X, int Y) const;

  // The back end hands the canvas its picture once the control exists on screen.
  void SetTarget(TCanvasTarget* ATarget);

 private:
  TCanvasTarget* FTarget = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};
