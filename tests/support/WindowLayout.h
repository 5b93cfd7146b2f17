// The main window as its description lays it out, for the tests: the values of window.json
// (through WindowFacts.h), which the page's tests read too. The form's Left and Top are on the
// screen; the children's boxes are in the form's client area.
#pragma once

#include "WindowFacts.h"

namespace WindowLayout {

struct TBox {
  int Left, Top, Width, Height;
  constexpr int Right() const { return Left + Width; }
  constexpr int Bottom() const { return Top + Height; }
};

inline constexpr const char* Caption = WindowFacts::FormCaption;
inline constexpr const char* ButtonCaption = WindowFacts::ButtonCaption;
inline constexpr int FormLeft = WindowFacts::FormLeft;
inline constexpr int FormTop = WindowFacts::FormTop;
inline constexpr int ClientWidth = WindowFacts::ClientWidth;
inline constexpr int ClientHeight = WindowFacts::ClientHeight;
inline constexpr TBox Button1{WindowFacts::Button1Box[0], WindowFacts::Button1Box[1],
                              WindowFacts::Button1Box[2], WindowFacts::Button1Box[3]};
inline constexpr TBox PaintBox1{WindowFacts::PaintBox1Box[0], WindowFacts::PaintBox1Box[1],
                                WindowFacts::PaintBox1Box[2], WindowFacts::PaintBox1Box[3]};

// The application icon's images, in pixels a side.
inline constexpr const auto& IconSizes = WindowFacts::IconSizes;

}  // namespace WindowLayout
