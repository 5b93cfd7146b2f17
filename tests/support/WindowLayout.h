// The main window as its description lays it out, written down once for the tests. The form's
// Left and Top are on the screen; the children's boxes are in the form's client area.
#pragma once

namespace WindowLayout {

struct TBox {
  int Left, Top, Width, Height;
  constexpr int Right() const { return Left + Width; }
  constexpr int Bottom() const { return Top + Height; }
};

inline constexpr int FormLeft = 309;
inline constexpr int FormTop = 186;
inline constexpr int ClientWidth = 650;
inline constexpr int ClientHeight = 515;
inline constexpr TBox Button1{8, 480, 75, 25};
inline constexpr TBox PaintBox1{8, 8, 630, 460};

// The application icon's images, in pixels a side.
inline constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};

}  // namespace WindowLayout
