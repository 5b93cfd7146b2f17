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

// No sample of the picture escapes later than step 46. This start, near the set's boundary
// (found with the model), keeps its orbit inside for 144 steps: the kernel must count as far as
// the model does, well past where the picture's own samples stop.
TEST(KernelStep, AnOrbitNearTheBoundaryEscapesWhereTheModelSays) {
  const double Cr = 0x1.96bf14fca981bp-2, Ci = -0x1.8ba77453cd962p-2;
  ASSERT_EQ(JuliaModel::EscapeStep(Cr, Ci), 145);
  const TExtendedPrecision Precision;
  EXPECT_EQ(EscapeStep<DrawParameters>(Cr, Ci), 145);
}

}  // namespace
