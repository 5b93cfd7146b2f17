// Samples whose escape steps the picture's description states outright: a few named points
// and the runs along row 230, which carries the real axis. Step 0: the orbit stays.
#pragma once

#include <cstdint>
#include <vector>

#include "PictureGrid.h"
#include "WindowFacts.h"

struct TKnownSample {
  int Column, Row, Step;
};

inline std::vector<TKnownSample> KnownSamples() {
  std::vector<TKnownSample> Samples = {
      {315, 230, 0}, {1, 1, 1}, {629, 459, 1}, {315, 1, 2}, {1, 230, 3}, {500, 300, 4},
  };
  const struct {
    int First, Last, Step;
  } Axis[] = {{1, 10, 3},    {620, 630, 3}, {11, 20, 4},   {610, 619, 4}, {21, 23, 5},
              {607, 609, 5}, {24, 24, 6},   {606, 606, 6}, {25, 605, 0}};
  for (const auto& Run : Axis)
    for (int c = Run.First; c <= Run.Last; ++c)
      Samples.push_back({c, 230, Run.Step});
  return Samples;
}

// Along row 1 every column escapes: this many at step 1, the others at step 2.
inline constexpr int TopRowAtStep1 = 123;
inline constexpr int TopRowAtStep2 = 507;

// How many columns (1 to 630) of row 1 escape at step 1 and at step 2, by StepAt(c, r).
struct TTopRowSteps {
  int AtStep1 = 0, AtStep2 = 0;
};
template <class TStepAt>
TTopRowSteps CountTopRowSteps(TStepAt StepAt) {
  TTopRowSteps Counts;
  for (int c = 1; c <= PictureGrid::Width; ++c) {
    const int k = StepAt(c, 1);
    Counts.AtStep1 += k == 1;
    Counts.AtStep2 += k == 2;
  }
  return Counts;
}

// The blue of a sample that escaped at Step, as the ramp's rule gives it, worked out by hand
// where the ramp wraps (window.json).
using TShade = WindowFacts::TShade;
inline constexpr const auto& BlueRamp = WindowFacts::BlueShades;
