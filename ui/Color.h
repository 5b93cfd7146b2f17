// Colours.
#pragma once

#include <cstdint>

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
