// Where a window goes on the screen. Every back end places its main window by this one rule,
// with the work area its platform reports: the screen less task bars and docks (on Win32 the
// monitor's work area, on Qt the screen's available geometry, in a web page the viewport).
#pragma once

#include <algorithm>

// A rectangle in the coordinates windows are placed in.
struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TScreenPoint {
  int X = 0;
  int Y = 0;
};

struct TScreenSize {
  int Width = 0;
  int Height = 0;
};

// One axis of PlaceWindow: back from the far edge as little as needed, but never before the
// near one, so that a window too large still shows its title bar and left edge.
constexpr int PlaceOnAxis(int AreaStart, int AreaExtent, int WindowExtent, int Stored) {
  return std::max(AreaStart, std::min(Stored, AreaStart + AreaExtent - WindowExtent));
}

// The top-left corner of a window whose outer size (frame included) is OuterWidth x
// OuterHeight and whose stored place is Stored: the stored place wherever the whole window fits
// the work area there; else moved left and up as little as needed to fit; where it is wider or
// taller than the work area, at the work area's left or top edge. A stored place before the
// work area's edge (a task bar on the left or on top) moves onto it.
constexpr TScreenPoint PlaceWindow(const TScreenRect& WorkArea, int OuterWidth, int OuterHeight,
                                   TScreenPoint Stored) {
  return {PlaceOnAxis(WorkArea.Left, WorkArea.Width, OuterWidth, Stored.X),
          PlaceOnAxis(WorkArea.Top, WorkArea.Height, OuterHeight, Stored.Y)};
}

// A window's layout is given at 96 pixels an inch; a screen scaled up lays it out at its own
// DPI, each size rounded to the nearest pixel (half away from zero, as Windows' MulDiv).
inline constexpr int DesignDpi = 96;
constexpr int ScaleToDpi(int Value, int Dpi) {
  return (Value * Dpi + DesignDpi / 2) / DesignDpi;
}

struct TWindowFit {
  // What the window's client area is laid out at.
  int Dpi = DesignDpi;
  TScreenPoint At;
};

// The scale and place of a window whose client area is DesignClient at 96 DPI, on a screen
// of ScreenDpi, with a frame that adds Frame to it (at the screen's scale; it does not change
// with the client area's). Where the whole window fits the work area at the screen's DPI, it
// is laid out at that; otherwise at the largest DPI below it at which it fits, but never
// below MinimumDpi, so that a pixel of the layout (a picture pixel) is never less than a
// screen pixel: 96 where the work area is in screen pixels; where it is in pixels the
// platform scales by a device pixel ratio (Qt's), 96 divided by that ratio, as the caller
// works it out. Then PlaceWindow places it.
constexpr TWindowFit FitWindow(const TScreenRect& WorkArea, TScreenSize DesignClient,
                               TScreenSize Frame, int ScreenDpi, TScreenPoint Stored,
                               int MinimumDpi = DesignDpi) {
  const auto Fits = [&](int Dpi) {
    return ScaleToDpi(DesignClient.Width, Dpi) + Frame.Width <= WorkArea.Width &&
           ScaleToDpi(DesignClient.Height, Dpi) + Frame.Height <= WorkArea.Height;
  };
  int Dpi = ScreenDpi;
  while (Dpi > MinimumDpi && !Fits(Dpi))
    --Dpi;
  const int Width = ScaleToDpi(DesignClient.Width, Dpi) + Frame.Width;
  const int Height = ScaleToDpi(DesignClient.Height, Dpi) + Frame.Height;
  return {Dpi, PlaceWindow(WorkArea, Width, Height, Stored)};
}
