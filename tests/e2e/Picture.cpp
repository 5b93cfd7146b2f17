/*
 * Compares, crops and stores captured pictures, and judges half-drawn ones. Pixel access goes
 * through At, which does no range check, so sizes are compared before two pictures are walked
 * together wherever they may differ. The two plot-order functions hand both pictures as callbacks
 * to one DrawnPrefix and take a different part of its result.
 */
#include "Picture.h"

#include <fstream>
#include <sstream>

#include "DrawnPrefix.h"
#include "PictureGrid.h"

// The rectangle must lie wholly inside the picture. Nothing is clipped, and a column beyond the
// right edge would index into the next row.
TPicture TPicture::Crop(int Left, int Top, int CropWidth, int CropHeight) const {
  TPicture Result{CropWidth, CropHeight, {}};
  Result.Pixels.reserve(static_cast<size_t>(CropWidth) * CropHeight);
  for (int Y = Top; Y < Top + CropHeight; ++Y)
    for (int X = Left; X < Left + CropWidth; ++X)
      Result.Pixels.push_back(At(X, Y));
  return Result;
}

std::string Hex(uint32_t Colour) {
  return PictureGrid::Hex(Colour);
}

std::string Differences(const TPicture& Actual, const TPicture& Expected) {
  std::ostringstream Report;
  if (Actual.Width != Expected.Width || Actual.Height != Expected.Height) {
    Report << "size " << Actual.Width << " x " << Actual.Height << ", expected " << Expected.Width
           << " x " << Expected.Height;
    return Report.str();
  }
  long Count = 0;
  std::ostringstream First;
  // Counting goes on after the eighth difference, but only the first eight are listed, so 500
  // wrong pixels give the total 500 and eight lines.
  for (int Y = 0; Y < Actual.Height; ++Y)
    for (int X = 0; X < Actual.Width; ++X)
      if (Actual.At(X, Y) != Expected.At(X, Y) && ++Count <= 8)
        First << "\n  (" << X << ", " << Y << "): " << Hex(Actual.At(X, Y)) << ", expected "
              << Hex(Expected.At(X, Y));
  if (Count == 0)
    return {};
  Report << Count << " of " << Actual.Pixels.size() << " pixels differ; the first:" << First.str();
  return Report.str();
}

bool IsUniform(const TPicture& Picture) {
  // An empty picture counts as uniform, because front() is reached only from inside the loop.
  for (const uint32_t Pixel : Picture.Pixels)
    if (Pixel != Picture.Pixels.front())
      return false;
  return true;
}

void WritePpm(const TPicture& Picture, const std::string& Path) {
  std::ofstream File(Path, std::ios::binary);
  File << "P6\n" << Picture.Width << ' ' << Picture.Height << "\n255\n";
  for (const uint32_t Pixel : Picture.Pixels) {
    // Red is the low byte and PPM wants red first, so 0x00112233 is written as 33 22 11.
    const char Rgb[3] = {static_cast<char>(Pixel & 0xFF), static_cast<char>((Pixel >> 8) & 0xFF),
                         static_cast<char>((Pixel >> 16) & 0xFF)};
    File.write(Rgb, 3);
  }
}

std::string PlotOrderViolation(const TPicture& Capture, const TPicture& Final, uint32_t White) {
  // The callbacks index Final with the capture's coordinates, so unequal sizes must be turned away
  // first.
  if (Capture.Width != Final.Width || Capture.Height != Final.Height)
    return "the capture has the wrong size";
  return DrawnPrefix(
             Capture.Width, Capture.Height, [&](int X, int Y) { return Capture.At(X, Y); },
             [&](int X, int Y) { return Final.At(X, Y); }, White)
      .Violation;
}

long PlotProgress(const TPicture& Capture, const TPicture& Final) {
  return DrawnPrefix(
             Capture.Width, Capture.Height, [&](int X, int Y) { return Capture.At(X, Y); },
             [&](int X, int Y) { return Final.At(X, Y); })
      .Pixels;
}
