// The finished drawing area as the tests hold it: 630 x 460 pixels, row-major, each 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace PictureGrid {

inline constexpr int Width = 630;
inline constexpr int Height = 460;
inline constexpr std::uint32_t White = 0x00FFFFFF;

inline constexpr int PixelIndex(int x, int y) {
  return y * Width + x;
}

}  // namespace PictureGrid
