// The Draw arithmetic compiled to WebAssembly, run under node, against the independent model's
// tables: every stored coordinate and every escape step, with the kernel Draw runs and with the
// single-orbit step.
#include <gtest/gtest.h>

#include <cstdint>

#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"
#include "ModelTables.h"
#include "Unit1Constants.h"

namespace {

TEST(WebKernel, ComputesInSoftware) {
  // WebAssembly has no 80-bit format: the software type does the extended arithmetic.
  EXPECT_TRUE(ExtendedIsSoft);
}

TEST(WebKernel, EveryStoredCoordinateIsTheModels) {
  const TExtendedPrecision Precision;
  const auto& Model = ModelTables::Coordinates();
  int Differences = 0;
  for (std::int32_t c = 1; c <= ColumnCount; ++c)
    if (const double cr = GridToPlane(c, RealMin, RealMax, ColumnCount); cr != Model.ColumnReal[c])
      ADD_FAILURE() << "column " << c << ": " << cr << ", model " << Model.ColumnReal[c]
                    << (++Differences > 5 ? " (and more)" : "");
  for (std::int32_t r = 1; r <= RowCount; ++r)
    if (const double ci = GridToPlane(r, ImagMin, ImagMax, RowCount); ci != Model.RowImag[r])
      ADD_FAILURE() << "row " << r << ": " << ci << ", model " << Model.RowImag[r];
}

TEST(WebKernel, EveryEscapeStepIsTheModels) {
  const TExtendedPrecision Precision;
  int Differences = 0;
  for (std::int32_t c = 1; c <= ColumnCount; ++c) {
    std::int32_t Steps[RowCount + 1];
    ColumnEscapeSteps<DrawParameters>(c, Steps);
    for (std::int32_t r = 1; r <= RowCount; ++r)
      if (Steps[r] != ModelTables::EscapeStep(c, r) && ++Differences <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << ") escapes at step " << Steps[r]
                      << ", model " << ModelTables::EscapeStep(c, r);
  }
  EXPECT_EQ(Differences, 0);
}

// The single-orbit path on every row of a few columns across the picture.
TEST(WebKernel, OneOrbitAtATimeGivesTheModelsSteps) {
  const TExtendedPrecision Precision;
  for (const std::int32_t c : {1, 24, 315, 606, 630}) {
    const double cr = GridToPlane(c, RealMin, RealMax, ColumnCount);
    for (std::int32_t r = 1; r <= RowCount; ++r)
      ASSERT_EQ(EscapeStep<DrawParameters>(cr, GridToPlane(r, ImagMin, ImagMax, RowCount)),
                ModelTables::EscapeStep(c, r))
          << "sample (" << c << ", " << r << ")";
  }
}

}  // namespace
