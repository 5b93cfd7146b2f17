#include "Picture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

TPicture TPicture::Crop(int Left, int Top, int CropWidth, int CropHeight) const {
  TPicture Result{CropWidth, CropHeight, {}};
  Result.Pixels.reserve(static_cast<size_t>(CropWidth) * CropHeight);
  for (int Y = Top; Y < Top + CropHeight; ++Y)
    for (int X = Left; X < Left + CropWidth; ++X)
      Result.Pixels.push_back(At(X, Y));
  return Result;
}

std::string Hex(uint32_t Colour) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%06X", Colour);
  return Text;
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
  for (const uint32_t Pixel : Picture.Pixels)
    if (Pixel != Picture.Pixels.front())
      return false;
  return true;
}

void WritePpm(const TPicture& Picture, const std::string& Path) {
  std::ofstream File(Path, std::ios::binary);
  File << "P6\n" << Picture.Width << ' ' << Picture.Height << "\n255\n";
  for (const uint32_t Pixel : Picture.Pixels) {
    const char Rgb[3] = {static_cast<char>(Pixel & 0xFF), static_cast<char>((Pixel >> 8) & 0xFF),
                         static_cast<char>((Pixel >> 16) & 0xFF)};
    File.write(Rgb, 3);
  }
}

std::string PlotOrderViolation(const TPicture& Capture, const TPicture& Final, uint32_t White) {
  if (Capture.Width != Final.Width || Capture.Height != Final.Height)
    return "the capture has the wrong size";
  auto ColumnDone = [&](int X) {
    for (int Y = 0; Y < Capture.Height; ++Y)
      if (Capture.At(X, Y) != Final.At(X, Y))
        return false;
    return true;
  };
  int Column = 0;
  while (Column < Capture.Width && ColumnDone(Column))
    ++Column;
  if (Column == Capture.Width)
    return {};
  int Row = 0;
  while (Capture.At(Column, Row) == Final.At(Column, Row))
    ++Row;
  std::ostringstream Report;
  for (int Y = Row; Y < Capture.Height; ++Y)
    if (Capture.At(Column, Y) != White) {
      Report << "column " << Column << " is drawn down to row " << Row << " but pixel (" << Column
             << ", " << Y << ") below that is " << Hex(Capture.At(Column, Y))
             << ", neither the final colour " << Hex(Final.At(Column, Y)) << " nor white";
      return Report.str();
    }
  for (int X = Column + 1; X < Capture.Width; ++X)
    for (int Y = 0; Y < Capture.Height; ++Y)
      if (Capture.At(X, Y) != White) {
        Report << "columns 0 to " << Column - 1 << " are drawn, column " << Column
               << " down to row " << Row << ", yet pixel (" << X << ", " << Y
               << ") further right is " << Hex(Capture.At(X, Y)) << " instead of white";
        return Report.str();
      }
  return {};
}
