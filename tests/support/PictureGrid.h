// The finished drawing area as the tests hold it: 630 x 460 pixels, row-major, each 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace PictureGrid {

inline constexpr int Width = 630;
inline constexpr int Height = 460;
inline constexpr std::uint32_t White = 0x00FFFFFF;

inline constexpr int PixelIndex(int x, int y) {
  return y * Width + x;
}

// A colour as the failure messages show it: 0xBBGGRR.
inline std::string Hex(std::uint32_t Colour) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%06X", static_cast<unsigned>(Colour));
  return Text;
}

}  // namespace PictureGrid
