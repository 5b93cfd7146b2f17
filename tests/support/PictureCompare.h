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
