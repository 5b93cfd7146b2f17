// Pictures captured from the screen and the checks made on them. Pixels are 0x00BBGGRR,
// row-major, like the model's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  uint32_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
  // The part at (Left, Top) sized Width x Height.
  TPicture Crop(int Left, int Top, int CropWidth, int CropHeight) const;
  bool operator==(const TPicture&) const = default;
};

// Empty when the two are equal; else how many pixels differ and the first few of them.
std::string Differences(const TPicture& Actual, const TPicture& Expected);

// True when every pixel has the same colour.
bool IsUniform(const TPicture& Picture);

// Binary PPM (P6).
void WritePpm(const TPicture& Picture, const std::string& Path);

// Checks a capture taken while Draw runs: columns are drawn from the left, each from the
// top, onto an area cleared to White. So some columns on the left match Final, at most
// one column next to them matches Final from the top down to some row and is White below
// it, and everything to the right is White. Returns what breaks that, or an empty string.
std::string PlotOrderViolation(const TPicture& Capture, const TPicture& Final, uint32_t White);

// How far a capture taken while Draw runs has come: the number of pixels, counted in plot
// order (columns from the left, each from the top), that show Final before the first that
// does not. Final itself gives Width * Height.
long PlotProgress(const TPicture& Capture, const TPicture& Final);

std::string Hex(uint32_t Colour);
