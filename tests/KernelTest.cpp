// The Draw arithmetic against the independent MPFR model's checked-in tables for the whole
// grid, and against the facts about the picture that hold whatever computes it. It needs no
// MPFR, so the Windows and web builds run it too, with their own compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "KnownSamples.h"
#include "ModelTables.h"
#include "Unit1Constants.h"

namespace {

double Column(int c) {
  return GridToPlane(c, RealMin, RealMax, ColumnCount);
}
double Row(int r) {
  return GridToPlane(r, ImagMin, ImagMax, RowCount);
}

int Step(int c, int r) {
  const TExtendedPrecision Precision;
  return EscapeStep<DrawParameters>(Column(c), Row(r));
}

// Every stored coordinate, bit for bit. Hundreds of them differ from plain double
// arithmetic, so this fails if the extended intermediates are lost anywhere.
TEST(Kernel, StoredCoordinatesEqualTheModel) {
  const TExtendedPrecision Precision;
  int PlainDoubleDiffers = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    EXPECT_EQ(Column(c), ModelTables::Coordinates().ColumnReal[c]) << "column " << c;
    PlainDoubleDiffers += (RealMin + (RealMax - RealMin) * c / ColumnCount) != Column(c);
  }
  for (int r = 1; r <= RowCount; ++r) {
    EXPECT_EQ(Row(r), ModelTables::Coordinates().RowImag[r]) << "row " << r;
    PlainDoubleDiffers += (ImagMin + (ImagMax - ImagMin) * r / RowCount) != Row(r);
  }
  // Shows the comparison can tell the two arithmetics apart.
  EXPECT_GT(PlainDoubleDiffers, 100);
}

TEST(Kernel, EveryEscapeStepEqualsTheModel) {
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    for (int r = 1; r <= RowCount; ++r)
      if (Step(c, r) != ModelTables::EscapeStep(c, r) && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Step(c, r) << " vs model "
                      << ModelTables::EscapeStep(c, r);
  EXPECT_EQ(Mismatches, 0);
}

// The column kernel as Draw runs it, and at other lane counts: one lane, a few, one more than
// the default, and a lane for every row (no row is ever taken after the first round). Refilling
// and emptying lanes must not lose, repeat or misplace a row, so every step must equal the model.
template <int LaneCount>
int ColumnKernelMismatches() {
  const TExtendedPrecision Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    std::int32_t Steps[RowCount + 1];
    std::fill(std::begin(Steps), std::end(Steps), -7);  // no step has this value
    ColumnEscapeSteps<DrawParameters, Extended, LaneCount>(c, Steps);
    for (int r = 1; r <= RowCount; ++r)
      if (Steps[r] != ModelTables::EscapeStep(c, r) && ++Mismatches <= 10)
        ADD_FAILURE() << LaneCount << " lanes, sample (" << c << ", " << r << "): " << Steps[r]
                      << " vs model " << ModelTables::EscapeStep(c, r);
  }
  return Mismatches;
}

TEST(Kernel, ColumnKernelEqualsTheModelAtAnyLaneCount) {
  EXPECT_EQ(ColumnKernelMismatches<LaneCountFor<Extended>>(), 0);
  EXPECT_EQ(ColumnKernelMismatches<1>(), 0);
  EXPECT_EQ(ColumnKernelMismatches<2>(), 0);
  EXPECT_EQ(ColumnKernelMismatches<LaneCountFor<Extended> + 1>(), 0);
  EXPECT_EQ(ColumnKernelMismatches<RowCount>(), 0);
}

// What the picture shows along the edges, the axes and at a few named points.
TEST(Kernel, KnownSamplesEscapeWhereTheyShould) {
  for (const TKnownSample& Case : KnownSamples()) {
    EXPECT_EQ(Step(Case.Column, Case.Row), Case.Step)
        << "sample (" << Case.Column << ", " << Case.Row << ")";
    EXPECT_EQ(ModelTables::EscapeStep(Case.Column, Case.Row), Case.Step)
        << "model at (" << Case.Column << ", " << Case.Row << ")";
  }
  EXPECT_EQ(Column(315), 0.0);
  EXPECT_EQ(Row(230), 0.0);
  EXPECT_EQ(Column(630), 1.7);
  EXPECT_EQ(Row(460), 1.7);
}

TEST(Kernel, TopRowEscapesInOneOrTwoSteps) {
  const TTopRowSteps Counts = CountTopRowSteps(Step);
  EXPECT_EQ(Counts.AtStep1, TopRowAtStep1);
  EXPECT_EQ(Counts.AtStep2, TopRowAtStep2);
}

// A point whose |z|^2 after a step is exactly 25 has not escaped at that step. This start
// steps to exactly 4 + 3i (the model's own tests prove it with exact rationals), and escapes
// at the step after.
TEST(Kernel, SquaredModulusOfExactly25DoesNotEscape) {
  const double Cr = 0x1.26ec5d54360dep+1, Ci = 0x1.4d52106560e51p-1;
  const TExtendedPrecision Precision;
  EXPECT_EQ(EscapeStep<DrawParameters>(Cr, Ci), 2);
}

}  // namespace
