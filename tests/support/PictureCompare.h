// A picture against the model's, pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PictureGrid.h"

// Counts the pixels where PixelAt(x, y) differs from Expected, reporting the first few.
template <class TPixelAt>
int CountDifferences(const std::vector<std::uint32_t>& Expected, TPixelAt PixelAt) {
  int Differences = 0;
  for (int y = 0; y < PictureGrid::Height; ++y)
    for (int x = 0; x < PictureGrid::Width; ++x) {
      const std::uint32_t Want = Expected[PictureGrid::PixelIndex(x, y)];
      const std::uint32_t Actual = PixelAt(x, y);
      if (Actual != Want && ++Differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << Actual << " vs model "
                      << Want;
    }
  return Differences;
}

// The same for the picture shown scaled to Width x Height screen pixels by nearest neighbour:
// screen pixel (X, Y) shows picture pixel (X * 630 / Width, Y * 460 / Height), so at scale 2
// each picture pixel is a 2 x 2 block and at 1.5 a block of 1 or 2 in each direction.
template <class TPixelAt>
int CountScaledDifferences(const std::vector<std::uint32_t>& Expected, int Width, int Height,
                           TPixelAt PixelAt) {
  int Differences = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const int x = X * PictureGrid::Width / Width, y = Y * PictureGrid::Height / Height;
      const std::uint32_t Want = Expected[PictureGrid::PixelIndex(x, y)];
      const std::uint32_t Actual = PixelAt(X, Y);
      if (Actual != Want && ++Differences <= 5)
        ADD_FAILURE() << "screen pixel (" << X << ", " << Y << ") of " << Width << " x " << Height
                      << ": " << std::hex << Actual << " vs model pixel (" << std::dec << x << ", "
                      << y << ") " << std::hex << Want;
    }
  return Differences;
}
