// What the kernel draws from: the grid, the part of the plane it covers, the map's constant
// and the escape test. The program fills one in and hands it to the kernel as a template
// argument, so every figure is a compile-time constant in the kernel's code, as if written in.
#pragma once

#include <cstdint>

struct TPictureParameters {
  // The escape test is |z|^2 > EscapeLimit, for at most MaxIterations steps.
  std::int32_t EscapeLimit;
  // Samples 1 to ColumnCount and 1 to RowCount of the grid.
  std::int32_t ColumnCount;
  std::int32_t RowCount;
  std::int32_t MaxIterations;
  double RealMin;
  double ImagMin;
  double RealMax;
  double ImagMax;
  // The map is z -> z^2 - (ParamReal + i ParamImag).
  double ParamReal;
  double ParamImag;
};
