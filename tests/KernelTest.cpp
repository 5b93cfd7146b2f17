// The Draw arithmetic against the independent MPFR model, and against the facts about the
// picture that hold whatever computes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "JuliaModel.h"

namespace {

double Column(int c) {
  return GridToPlane(c, RealMin, RealMax, ColumnCount);
}
double Row(int r) {
  return GridToPlane(r, ImagMin, ImagMax, RowCount);
}

int Step(int c, int r) {
  const TExtendedPrecision Precision;
  return EscapeStep(Column(c), Row(r));
}

// Every stored coordinate, bit for bit. Hundreds of them differ from plain double
// arithmetic, so this fails if the extended intermediates are lost anywhere.
TEST(Kernel, StoredCoordinatesEqualTheModel) {
  const TExtendedPrecision Precision;
  int PlainDoubleDiffers = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    EXPECT_EQ(Column(c), JuliaModel::ColumnReal(c)) << "column " << c;
    PlainDoubleDiffers += (RealMin + (RealMax - RealMin) * c / ColumnCount) != Column(c);
  }
  for (int r = 1; r <= RowCount; ++r) {
    EXPECT_EQ(Row(r), JuliaModel::RowImag(r)) << "row " << r;
    PlainDoubleDiffers += (ImagMin + (ImagMax - ImagMin) * r / RowCount) != Row(r);
  }
  // Shows the comparison can tell the two arithmetics apart.
  EXPECT_GT(PlainDoubleDiffers, 100);
}

TEST(Kernel, EveryEscapeStepEqualsTheModel) {
  const auto& Expected = JuliaModel::CachedEscapeSteps();
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    for (int r = 1; r <= RowCount; ++r)
      if (Step(c, r) != Expected[JuliaModel::StepIndex(c, r)] && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Step(c, r) << " vs model "
                      << Expected[JuliaModel::StepIndex(c, r)];
  EXPECT_EQ(Mismatches, 0);
}

// The column kernel as Draw runs it, and at other lane counts: one lane, a few, one more than
// the default, and a lane for every row (no row is ever taken after the first round). Refilling
// and emptying lanes must not lose, repeat or misplace a row, so every step must equal the model.
template <int LaneCount>
int ColumnKernelMismatches() {
  const TExtendedPrecision Precision;
  const auto& Expected = JuliaModel::CachedEscapeSteps();
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    std::int32_t Steps[RowCount + 1];
    std::fill(std::begin(Steps), std::end(Steps), -7);  // no step has this value
    ColumnEscapeSteps<Extended, LaneCount>(c, Steps);
    for (int r = 1; r <= RowCount; ++r)
      if (Steps[r] != Expected[JuliaModel::StepIndex(c, r)] && ++Mismatches <= 10)
        ADD_FAILURE() << LaneCount << " lanes, sample (" << c << ", " << r << "): " << Steps[r]
                      << " vs model " << Expected[JuliaModel::StepIndex(c, r)];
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

struct TKnownSample {
  int Column, Row, Step;
};

// What the picture shows along the edges, the axes and at a few named points.
TEST(Kernel, KnownSamplesEscapeWhereTheyShould) {
  std::vector<TKnownSample> Cases = {
      {315, 230, 0}, {1, 1, 1}, {629, 459, 1}, {315, 1, 2}, {1, 230, 3}, {500, 300, 4},
  };
  // Row 230 carries the real axis.
  const struct {
    int First, Last, Step;
  } Axis[] = {{1, 10, 3},    {620, 630, 3}, {11, 20, 4},   {610, 619, 4}, {21, 23, 5},
              {607, 609, 5}, {24, 24, 6},   {606, 606, 6}, {25, 605, 0}};
  for (const auto& Run : Axis)
    for (int c = Run.First; c <= Run.Last; ++c)
      Cases.push_back({c, 230, Run.Step});
  for (const TKnownSample& Case : Cases) {
    EXPECT_EQ(Step(Case.Column, Case.Row), Case.Step)
        << "sample (" << Case.Column << ", " << Case.Row << ")";
    EXPECT_EQ(
        JuliaModel::EscapeStep(JuliaModel::ColumnReal(Case.Column), JuliaModel::RowImag(Case.Row)),
        Case.Step)
        << "model at (" << Case.Column << ", " << Case.Row << ")";
  }
  EXPECT_EQ(Column(315), 0.0);
  EXPECT_EQ(Row(230), 0.0);
  EXPECT_EQ(Column(630), 1.7);
  EXPECT_EQ(Row(460), 1.7);
}

TEST(Kernel, TopRowEscapesInOneOrTwoSteps) {
  int AtOne = 0, AtTwo = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    const int k = Step(c, 1);
    AtOne += k == 1;
    AtTwo += k == 2;
  }
  EXPECT_EQ(AtOne, 123);
  EXPECT_EQ(AtTwo, 507);
}

// A point whose |z|^2 after a step is exactly 25 has not escaped at that step. This start
// steps to exactly 4 + 3i (the model's own tests prove it with exact rationals).
TEST(Kernel, SquaredModulusOfExactly25DoesNotEscape) {
  const double Cr = 0x1.26ec5d54360dep+1, Ci = 0x1.4d52106560e51p-1;
  const JuliaModel::TIterate Next = JuliaModel::Step(Cr, Ci);
  ASSERT_EQ(Next.Zr, 4.0);
  ASSERT_EQ(Next.Zi, 3.0);
  const TExtendedPrecision Precision;
  EXPECT_EQ(EscapeStep(Cr, Ci), 2);
  EXPECT_EQ(JuliaModel::EscapeStep(Cr, Ci), 2);
}

}  // namespace
