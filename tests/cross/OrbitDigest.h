// One number for every value the render stores along every orbit of the grid, so that two
// builds can be compared value for value without writing millions of them down: the column's
// real part, then for each row its imaginary part, every stored zr and zi after each step and
// the step the orbit ended with, in plot order (columns left to right, rows top to bottom),
// folded with 64-bit FNV-1a over each value's bit pattern, low byte first on any processor.
#pragma once

#include <cstdint>

#include "EscapeStep.h"
#include "Unit1Constants.h"

class TOrbitDigest {
 public:
  void Add(std::uint64_t Value) {
    for (int Byte = 0; Byte < 8; ++Byte) {
      FHash ^= (Value >> (8 * Byte)) & 0xff;
      FHash *= 0x100000001b3;
    }
  }
  // The builtin, since some standard libraries still in use lack std::bit_cast.
  void Add(double Value) { Add(__builtin_bit_cast(std::uint64_t, Value)); }
  std::uint64_t Value() const { return FHash; }

 private:
  std::uint64_t FHash = 0xcbf29ce484222325;
};

// The digest of the whole picture with TExt as the arithmetic of the intermediates. The caller
// sets the x87 up if TExt needs it.
template <class TExt>
std::uint64_t OrbitDigest() {
  TOrbitDigest Digest;
  for (std::int32_t c = 1; c <= ColumnCount; ++c) {
    const double cr = GridToPlane<TExt>(c, RealMin, RealMax, ColumnCount);
    Digest.Add(cr);
    for (std::int32_t r = 1; r <= RowCount; ++r) {
      double zr = cr;
      double zi = GridToPlane<TExt>(r, ImagMin, ImagMax, RowCount);
      Digest.Add(zi);
      std::int32_t k = 0;
      std::int32_t Step;
      while ((Step = AdvanceOrbit<DrawParameters, TExt>(zr, zi, k)) == OrbitGoing) {
        Digest.Add(zr);
        Digest.Add(zi);
      }
      Digest.Add(static_cast<std::uint64_t>(Step));
    }
  }
  return Digest.Value();
}
