// The finished drawing area from the escape steps of its samples, whoever computed them: the
// MPFR model itself or its checked-in tables.
#pragma once

#include <cstdint>
#include <vector>

#include "PictureGrid.h"
#include "WindowFacts.h"

namespace ModelPicture {

// Colour of a sample that escaped at step k, as 0x00BBGGRR: pure blue by the ramp's rule
// (window.json), (k * 50) mod 255.
inline constexpr std::uint32_t BlueOfStep(int k) {
  return static_cast<std::uint32_t>((k * WindowFacts::BluePerStep) % WindowFacts::BlueModulo) << 16;
}

// Pixel (x, y) at PictureGrid::PixelIndex(x, y): white where nothing was plotted, else the
// blue of StepAt(c, r) (0: never escapes). Samples are plotted at their own (c, r), so those of
// column 630 and row 460 fall outside.
template <class TStepAt>
std::vector<std::uint32_t> FromSteps(TStepAt StepAt) {
  std::vector<std::uint32_t> Pixels(PictureGrid::Width * PictureGrid::Height, PictureGrid::White);
  for (int r = 1; r < PictureGrid::Height; ++r)
    for (int c = 1; c < PictureGrid::Width; ++c)
      if (const int k = StepAt(c, r); k != 0)
        Pixels[PictureGrid::PixelIndex(c, r)] = BlueOfStep(k);
  return Pixels;
}

}  // namespace ModelPicture
