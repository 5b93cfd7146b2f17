#include "JuliaModel.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KnownSamples.h"
#include "ModelPicture.h"

namespace {

using JuliaModel::CachedEscapeSteps;
using JuliaModel::ColumnCount;
using JuliaModel::ColumnReal;
using JuliaModel::PixelIndex;
using JuliaModel::RowCount;
using JuliaModel::RowImag;
using JuliaModel::StepIndex;

// One sample on its own. The grid (StepAt) takes seconds of MPFR: the tests that need only a
// few samples ask for them one by one, and one test shows the grid gives the same.
int StepOf(int c, int r) {
  return JuliaModel::EscapeStep(ColumnReal(c), RowImag(r));
}

int StepAt(int c, int r) {
  return CachedEscapeSteps()[StepIndex(c, r)];
}

// --- Facts about the picture that the description of the Draw command states outright. ---

TEST(JuliaModelCoordinates, CentreAndFarEdgesAreExact) {
  EXPECT_EQ(ColumnReal(315), 0.0);
  EXPECT_EQ(RowImag(230), 0.0);
  EXPECT_FALSE(std::signbit(ColumnReal(315)));
  EXPECT_FALSE(std::signbit(RowImag(230)));
  EXPECT_EQ(ColumnReal(630), 1.7);
  EXPECT_EQ(RowImag(460), 1.7);
  EXPECT_NEAR(ColumnReal(1), -1.6946, 5e-5);
  EXPECT_NEAR(RowImag(1), -1.6926, 5e-5);
  EXPECT_LT(ColumnReal(1), ColumnReal(2));
  EXPECT_LT(RowImag(1), RowImag(2));
}

TEST(JuliaModelSteps, KnownSamples) {
  for (const TKnownSample& Sample : KnownSamples())
    EXPECT_EQ(StepOf(Sample.Column, Sample.Row), Sample.Step)
        << "column " << Sample.Column << ", row " << Sample.Row;
}

// The samples the other tests take one by one, and a column across the picture.
TEST(JuliaModelSteps, SingleSampleAgreesWithGrid) {
  std::vector<TKnownSample> Samples = KnownSamples();
  for (int c = 1; c <= ColumnCount; ++c)
    Samples.push_back({c, 1, 0});
  for (int r = 1; r <= RowCount; ++r)
    Samples.push_back({400, r, 0});
  for (const TKnownSample& Sample : Samples)
    EXPECT_EQ(StepOf(Sample.Column, Sample.Row), StepAt(Sample.Column, Sample.Row))
        << "column " << Sample.Column << ", row " << Sample.Row;
}

TEST(JuliaModelSteps, TopRowEscapesAtFirstOrSecondStep) {
  const TTopRowSteps Counts = CountTopRowSteps(StepOf);
  EXPECT_EQ(Counts.AtStep1, TopRowAtStep1);
  EXPECT_EQ(Counts.AtStep2, TopRowAtStep2);
}

TEST(JuliaModelColours, BlueRamp) {
  for (const TShade& Entry : BlueRamp)
    EXPECT_EQ(ModelPicture::BlueOfStep(Entry.Step), Entry.Blue << 16) << "step " << Entry.Step;
}

TEST(JuliaModelPicture, PlotsEachSampleAtItsOwnPosition) {
  const std::vector<uint32_t> Pixels = JuliaModel::Picture();
  ASSERT_EQ(Pixels.size(), 630u * 460u);
  for (int x = 0; x < 630; ++x)
    EXPECT_EQ(Pixels[PixelIndex(x, 0)], 0x00FFFFFFu) << "x " << x;
  for (int y = 0; y < 460; ++y)
    EXPECT_EQ(Pixels[PixelIndex(0, y)], 0x00FFFFFFu) << "y " << y;
  EXPECT_EQ(Pixels[PixelIndex(315, 230)], 0x00FFFFFFu);
  EXPECT_EQ(Pixels[PixelIndex(1, 1)], 50u << 16);
  EXPECT_EQ(Pixels[PixelIndex(629, 459)], 50u << 16);
  EXPECT_EQ(Pixels[PixelIndex(315, 1)], 100u << 16);
  EXPECT_EQ(Pixels[PixelIndex(1, 230)], 150u << 16);
  EXPECT_EQ(Pixels[PixelIndex(500, 300)], 200u << 16);
  int Mismatches = 0;
  for (int y = 1; y < 460; ++y)
    for (int x = 1; x < 630; ++x) {
      const int k = StepAt(x, y);
      const uint32_t Expected = k == 0 ? 0x00FFFFFFu : ModelPicture::BlueOfStep(k);
      Mismatches += Pixels[PixelIndex(x, y)] != Expected;
    }
  EXPECT_EQ(Mismatches, 0);
}

// --- Escape is strict: |z|^2 == 25 after a step is not yet outside. ---

// True when every way of evaluating a value within 2^-60 of Exact (the 64-bit intermediates of
// one step move it by less than that for values below 8) and then storing it as a double gives
// Target.
bool StoresAs(const mpq_t Exact, double Target) {
  mpq_t Low, High, Mid, Slack;
  mpq_inits(Low, High, Mid, Slack, nullptr);
  mpq_set_ui(Slack, 1, 1);
  mpq_div_2exp(Slack, Slack, 60);
  mpq_set_d(Mid, Target);
  // Halfway to each neighbouring double, pulled in by the slack.
  mpq_set_d(Low, std::nextafter(Target, -INFINITY));
  mpq_add(Low, Low, Mid);
  mpq_div_2exp(Low, Low, 1);
  mpq_add(Low, Low, Slack);
  mpq_set_d(High, std::nextafter(Target, INFINITY));
  mpq_add(High, High, Mid);
  mpq_div_2exp(High, High, 1);
  mpq_sub(High, High, Slack);
  const bool Inside = mpq_cmp(Low, Exact) < 0 && mpq_cmp(Exact, High) < 0;
  mpq_clears(Low, High, Mid, Slack, nullptr);
  return Inside;
}

TEST(JuliaModelSteps, ModulusOfExactlyTwentyFiveHasNotEscaped) {
  // Starting points whose first step lands exactly on 4 + 3i or -4 + 3i: |z|^2 == 25.
  const struct {
    double Cr, Ci, Zr, Zi;
  } Points[] = {
      {0x1.26ec5d54360dep+1, 0x1.4d52106560e51p-1, 4.0, 3.0},
      {0x1.8e326676bf3d8p-1, 0x1.edbee6f9702fcp+0, -4.0, 3.0},
  };
  for (const auto& P : Points) {
    mpq_t Cr, Ci, Zr, Zi, Square, Param;
    mpq_inits(Cr, Ci, Zr, Zi, Square, Param, nullptr);
    mpq_set_d(Cr, P.Cr);
    mpq_set_d(Ci, P.Ci);
    mpq_set_d(Param, 0.885);
    mpq_mul(Zr, Cr, Cr);
    mpq_mul(Square, Ci, Ci);
    mpq_sub(Zr, Zr, Square);
    mpq_sub(Zr, Zr, Param);
    mpq_mul(Zi, Cr, Ci);
    mpq_mul_2exp(Zi, Zi, 1);
    EXPECT_TRUE(StoresAs(Zr, P.Zr)) << P.Cr;
    EXPECT_TRUE(StoresAs(Zi, P.Zi)) << P.Cr;
    mpq_clears(Cr, Ci, Zr, Zi, Square, Param, nullptr);
    // The second step leaves at once (|z|^2 > 500).
    EXPECT_EQ(JuliaModel::EscapeStep(P.Cr, P.Ci), 2) << P.Cr;
  }
}

// --- The coordinates are rounded twice, and that matters. ---

double PlainDouble(int Index, int Count) {
  return -1.7 + (3.4 * Index) / Count;
}

// RangeMin + (RangeMax - RangeMin) * Index / Count rounded once from the exact rational value.
double RoundedOnce(int Index, int Count) {
  mpq_t Exact, Term;
  mpq_inits(Exact, Term, nullptr);
  mpq_set_d(Exact, 1.7);
  mpq_set_d(Term, -1.7);
  mpq_sub(Exact, Exact, Term);
  mpq_set_si(Term, Index, static_cast<unsigned long>(Count));
  mpq_canonicalize(Term);
  mpq_mul(Exact, Exact, Term);
  mpq_set_d(Term, -1.7);
  mpq_add(Exact, Exact, Term);
  mpfr_t Value;
  mpfr_init2(Value, 53);
  mpfr_set_q(Value, Exact, MPFR_RNDN);
  const double Result = mpfr_get_d(Value, MPFR_RNDN);
  mpfr_clear(Value);
  mpq_clears(Exact, Term, nullptr);
  return Result;
}

struct TCoordinateCounts {
  int Total = 0, DifferFromPlain = 0, DifferFromOnce = 0, FarFromOnce = 0;
};

TCoordinateCounts CompareCoordinates(int Count) {
  TCoordinateCounts Counts;
  for (int i = 1; i <= Count; ++i) {
    const double Model = JuliaModel::Coordinate(i, Count);
    const double Once = RoundedOnce(i, Count);
    ++Counts.Total;
    Counts.DifferFromPlain += Model != PlainDouble(i, Count);
    Counts.DifferFromOnce += Model != Once;
    // Either way of rounding lands on one of the two doubles around the exact value.
    Counts.FarFromOnce += Model != Once && Model != std::nextafter(Once, -INFINITY) &&
                          Model != std::nextafter(Once, INFINITY);
  }
  return Counts;
}

TEST(JuliaModelCoordinates, DoubleRoundingChangesMany) {
  const struct {
    const char* Axis;
    int Count;
  } Axes[] = {{"columns", ColumnCount}, {"rows", RowCount}};
  int AllPlain = 0;
  for (const auto& Axis : Axes) {
    const TCoordinateCounts Counts = CompareCoordinates(Axis.Count);
    EXPECT_EQ(Counts.FarFromOnce, 0) << Axis.Axis;
    AllPlain += Counts.DifferFromPlain;
    RecordProperty(std::string(Axis.Axis) + "_differ_from_plain_double",
                   std::to_string(Counts.DifferFromPlain));
    RecordProperty(std::string(Axis.Axis) + "_differ_from_single_rounding",
                   std::to_string(Counts.DifferFromOnce));
    std::printf("%s: %d of %d differ from plain double, %d from a single rounding\n", Axis.Axis,
                Counts.DifferFromPlain, Counts.Total, Counts.DifferFromOnce);
  }
  // Close to the middle between two doubles the 64-bit rounding can tip the 53-bit one, but only
  // rarely: among these ~1100 coordinates it happens to tip none, while plain double arithmetic,
  // rounding every operation to 53 bits, is off by one unit in hundreds.
  EXPECT_GE(AllPlain, 100);
}

JuliaModel::TIterate PlainStep(double zr, double zi) {
  return {zr * zr - zi * zi - 0.885, (zr * 2.0) * zi - 0.0};
}

// One step computed exactly (300 bits hold every product and sum of these doubles) and rounded
// once to double.
JuliaModel::TIterate StepRoundedOnce(double zr, double zi) {
  mpfr_t Zr, Zi, A, B;
  mpfr_inits2(300, Zr, Zi, A, B, nullptr);
  int Inexact = 0;
  Inexact |= mpfr_set_d(Zr, zr, MPFR_RNDN);
  Inexact |= mpfr_set_d(Zi, zi, MPFR_RNDN);
  Inexact |= mpfr_mul(A, Zr, Zr, MPFR_RNDN);
  Inexact |= mpfr_mul(B, Zi, Zi, MPFR_RNDN);
  Inexact |= mpfr_sub(A, A, B, MPFR_RNDN);
  Inexact |= mpfr_sub_d(A, A, 0.885, MPFR_RNDN);
  Inexact |= mpfr_mul(B, Zr, Zi, MPFR_RNDN);
  Inexact |= mpfr_mul_2ui(B, B, 1, MPFR_RNDN);
  EXPECT_EQ(Inexact, 0);
  const JuliaModel::TIterate Result{mpfr_get_d(A, MPFR_RNDN), mpfr_get_d(B, MPFR_RNDN)};
  mpfr_clears(Zr, Zi, A, B, nullptr);
  return Result;
}

// The four 64-bit roundings of a step, on values below 4, move it by at most 2^-60 in all; the
// two 53-bit roundings add at most one unit of the result.
bool CloseToRoundedOnce(double Model, double Once) {
  const double Unit = std::nextafter(std::fabs(Once), INFINITY) - std::fabs(Once);
  return std::fabs(Model - Once) <= 0x1p-60 + Unit;
}

TEST(JuliaModelSteps, FirstStepIsRoundedTwice) {
  int Total = 0, DifferFromPlain = 0, DifferFromOnce = 0, Far = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    for (int r = 1; r <= RowCount; ++r) {
      const double cr = ColumnReal(c), ci = RowImag(r);
      const JuliaModel::TIterate Model = JuliaModel::Step(cr, ci);
      const JuliaModel::TIterate Once = StepRoundedOnce(cr, ci);
      const JuliaModel::TIterate Plain = PlainStep(cr, ci);
      ++Total;
      DifferFromOnce += Model.Zr != Once.Zr || Model.Zi != Once.Zi;
      DifferFromPlain += Model.Zr != Plain.Zr || Model.Zi != Plain.Zi;
      Far += !CloseToRoundedOnce(Model.Zr, Once.Zr) || !CloseToRoundedOnce(Model.Zi, Once.Zi);
    }
  std::printf("first step: %d of %d differ from plain double, %d from a single rounding\n",
              DifferFromPlain, Total, DifferFromOnce);
  RecordProperty("first_steps_differ_from_plain_double", std::to_string(DifferFromPlain));
  RecordProperty("first_steps_differ_from_single_rounding", std::to_string(DifferFromOnce));
  EXPECT_EQ(Far, 0);
  EXPECT_GE(DifferFromOnce, 1);
  EXPECT_GE(DifferFromPlain, 100);
}

}  // namespace
