// Single steps of the Draw arithmetic against the independent MPFR model itself, which only the
// build machine has.
#include <gtest/gtest.h>

#include <cstdint>

#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "JuliaModel.h"
#include "Unit1Constants.h"

namespace {

// The first step of every orbit stores what the model stores: the two roundings of each new
// value (to 64 bits, then to double) happen as the model makes them.
TEST(KernelStep, FirstStepOfEveryOrbitEqualsTheModel) {
  const TExtendedPrecision Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    for (int r = 1; r <= RowCount; ++r) {
      const double Cr = GridToPlane(c, RealMin, RealMax, ColumnCount);
      const double Ci = GridToPlane(r, ImagMin, ImagMax, RowCount);
      double zr = Cr;
      double zi = Ci;
      std::int32_t k = 0;
      ASSERT_EQ(AdvanceOrbit<DrawParameters>(zr, zi, k), OrbitGoing);
      const JuliaModel::TIterate Model = JuliaModel::Step(Cr, Ci);
      if ((zr != Model.Zr || zi != Model.Zi) && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << ")";
    }
  EXPECT_EQ(Mismatches, 0);
}

}  // namespace
