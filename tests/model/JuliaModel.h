// Independent arithmetic model of the Julia picture, built on MPFR.
//
// It reproduces the x87 way of evaluating the Draw loop: every intermediate rounded to a 64-bit
// significand, every stored value rounded again to an IEEE double. It shares no code with the
// program and uses no long double, so it gives the same answers on any host.
#pragma once

#include <cstdint>
#include <vector>

#include "PictureGrid.h"

namespace JuliaModel {

inline constexpr int ColumnCount = 630;
inline constexpr int RowCount = 460;
inline constexpr int MaxIterations = 256;
// The finished drawing area is laid out as all the tests hold it (PictureGrid).
using PictureGrid::PixelIndex;
using PictureGrid::White;

// Index * 3.4 / Count - 1.7, evaluated as RealMin + ((RealMax - RealMin) * Index) / Count with
// extended intermediates and one final rounding to double.
double Coordinate(int Index, int Count);
inline double ColumnReal(int c) {
  return Coordinate(c, ColumnCount);
}
inline double RowImag(int r) {
  return Coordinate(r, RowCount);
}

// One step of z -> z^2 - 0.885 from the stored iterate zr + zi i, as stored again.
struct TIterate {
  double Zr, Zi;
};
TIterate Step(double zr, double zi);

// Step (1..256) at which the orbit of z -> z^2 - 0.885 started at cr + ci i first has
// |z|^2 > 25; 0 if it never does.
int EscapeStep(double cr, double ci);

// Escape steps of the whole grid, row-major: the sample of column c (1..630) and row r (1..460)
// is at StepIndex(c, r).
inline constexpr int StepIndex(int c, int r) {
  return (r - 1) * ColumnCount + (c - 1);
}
std::vector<int> EscapeSteps();

// The same grid, computed on first use and kept for the rest of the process.
const std::vector<int>& CachedEscapeSteps();

// The finished drawing area, pixel (x, y) at PixelIndex(x, y): white where nothing was plotted.
std::vector<uint32_t> Picture();

}  // namespace JuliaModel
