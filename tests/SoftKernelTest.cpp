// The render's own code run twice, once with the x87's long double and once with TSoftExtended,
// over the whole picture: every stored coordinate, every value every orbit stores, every escape
// step, bit for bit. The x87 is the reference (x86 only); TSoftExtendedTest checks the single
// operations, this checks that the kernel uses no operation the software type gets wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "SoftExtended.h"
#include "Unit1Constants.h"

#if defined(__GLIBC__)
#include <fpu_control.h>
#endif

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87");

namespace {

// The x87 reference at 64 bits whatever Extended is: with JULIASET_SOFT_EXTENDED the render's
// own guard leaves the control word alone.
class TX87At64Bits {
 public:
#if defined(__GLIBC__)
  TX87At64Bits() {
    _FPU_GETCW(FSaved);
    fpu_control_t Wanted = FSaved | _FPU_EXTENDED;
    _FPU_SETCW(Wanted);
  }
  ~TX87At64Bits() {
    _FPU_SETCW(FSaved);
  }

 private:
  fpu_control_t FSaved;
#endif
};

std::string Hex(double X) {
  char Text[48];
  std::snprintf(Text, sizeof Text, "%a", X);
  return Text;
}

long double ToLongDouble(const TSoftExtended& X) {
  const long double Magnitude =
      std::ldexp(static_cast<long double>(X.Significand()), X.Exponent() - 63);
  return X.Negative() ? -Magnitude : Magnitude;
}

bool Same(double A, double B) {
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

TEST(SoftKernel, MapsEveryColumnAndRowLikeTheX87) {
  const TX87At64Bits Precision;
  for (int c = 1; c <= ColumnCount; ++c) {
    const double Hard = GridToPlane<long double>(c, RealMin, RealMax, ColumnCount);
    const double Soft = GridToPlane<TSoftExtended>(c, RealMin, RealMax, ColumnCount);
    EXPECT_TRUE(Same(Soft, Hard)) << "column " << c << ": " << Hex(Soft) << " vs " << Hex(Hard);
  }
  for (int r = 1; r <= RowCount; ++r) {
    const double Hard = GridToPlane<long double>(r, ImagMin, ImagMax, RowCount);
    const double Soft = GridToPlane<TSoftExtended>(r, ImagMin, ImagMax, RowCount);
    EXPECT_TRUE(Same(Soft, Hard)) << "row " << r << ": " << Hex(Soft) << " vs " << Hex(Hard);
  }
}

// Both orbits of every sample in step: after each turn the stored zr and zi and the outcome agree.
TEST(SoftKernel, StoresTheSameValuesAsTheX87AlongEveryOrbit) {
  const TX87At64Bits Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    for (int r = 1; r <= RowCount; ++r) {
      double HardZr = GridToPlane<long double>(c, RealMin, RealMax, ColumnCount);
      double HardZi = GridToPlane<long double>(r, ImagMin, ImagMax, RowCount);
      double SoftZr = HardZr;
      double SoftZi = HardZi;
      std::int32_t HardK = 0;
      std::int32_t SoftK = 0;
      for (;;) {
        const std::int32_t Hard = AdvanceOrbit<DrawParameters, long double>(HardZr, HardZi, HardK);
        const std::int32_t Soft =
            AdvanceOrbit<DrawParameters, TSoftExtended>(SoftZr, SoftZi, SoftK);
        if (Soft != Hard || !Same(SoftZr, HardZr) || !Same(SoftZi, HardZi)) {
          if (++Mismatches <= 10)
            ADD_FAILURE() << "sample (" << c << ", " << r << ") after " << HardK << " steps: soft "
                          << Soft << ", " << Hex(SoftZr) << " + " << Hex(SoftZi) << "i; x87 "
                          << Hard << ", " << Hex(HardZr) << " + " << Hex(HardZi) << "i";
          break;
        }
        if (Hard != OrbitGoing)
          break;
      }
    }
  EXPECT_EQ(Mismatches, 0);
}

// The escape test of the software type first asks the double sum zr^2 + zi^2 and forms the
// extended one only within a hair of the limit. Orbits whose |z|^2 lies right at 25 (3 + 4i, 5,
// points of the circle of radius 5, some where the double sum says exactly 25 and the extended
// one more), a little inside, a little outside and just past the edge of that margin: the test
// and the step after it must agree with the x87.
TEST(SoftKernel, DecidesEscapesAtTheLimitLikeTheX87) {
  const TX87At64Bits Precision;
  std::vector<std::pair<double, double>> Points{
      {3.0, 4.0},
      {-3.0, 4.0},
      {5.0, 0.0},
      {0.0, -5.0},
      {4.0, 3.0},
      // The double sum is exactly 25, the extended one above it.
      {0x1.1626fda35242dp+2, 0x1.3c6cf5a058d02p+1},
      {0x1.b9ac82c8410c4p+1, 0x1.cf2ae5741a9a8p+1},
      {0x1.972248d38a1f5p+1, 0x1.edcdb6ec217fcp+1},
      {0x1.a13c40799cc64p+1, 0x1.e54c6bee62f5fp+1},
      {0x1.25a0f765a8d4cp+2, 0x1.fcd6114ed6f1cp+0},
      {0x1.8d4db396adcbfp+1, 0x1.f5bf323b9080cp+1}};
  std::mt19937_64 Rng(61);
  for (int I = 0; I < 20000; ++I) {
    const double Angle = std::uniform_real_distribution<double>(0.0, 6.3)(Rng);
    // On the circle (as near as doubles get), and scaled off it by about the margin and by
    // some units of the last place.
    const double Scale = I % 3 == 0   ? 1.0
                         : I % 3 == 1 ? 1.0 + std::ldexp(static_cast<double>(I % 7) - 3, -41)
                                      : 1.0 + std::ldexp(static_cast<double>(I % 9) - 4, -52);
    Points.emplace_back(5.0 * Scale * std::cos(Angle), 5.0 * Scale * std::sin(Angle));
  }
  for (const auto& [zr, zi] : std::vector(Points))
    for (int Ulps = -3; Ulps <= 3; ++Ulps)
      Points.emplace_back(zr, zi + Ulps * std::ldexp(std::numeric_limits<double>::epsilon(), 2));
  int Mismatches = 0;
  int Escaped = 0;
  for (const auto& [zr, zi] : Points) {
    double HardZr = zr, HardZi = zi, SoftZr = zr, SoftZi = zi;
    std::int32_t HardK = 1, SoftK = 1;
    const std::int32_t Hard = AdvanceOrbit<DrawParameters, long double>(HardZr, HardZi, HardK);
    const std::int32_t Soft = AdvanceOrbit<DrawParameters, TSoftExtended>(SoftZr, SoftZi, SoftK);
    Escaped += Hard != OrbitGoing;
    if ((Soft != Hard || !Same(SoftZr, HardZr) || !Same(SoftZi, HardZi)) && ++Mismatches <= 10)
      ADD_FAILURE() << "z = " << Hex(zr) << " + " << Hex(zi) << "i: soft " << Soft << ", x87 "
                    << Hard;
  }
  EXPECT_EQ(Mismatches, 0);
  // Both outcomes occur, so neither answer can be built in.
  EXPECT_GT(Escaped, 1000);
  EXPECT_LT(Escaped, static_cast<int>(Points.size()) - 1000);
}

// The same test with limits where the double sum may not decide (zero, negative, tiny, beyond
// the double range), against the x87's m > Limit.
TEST(SoftKernel, TestsSquaresAgainstAnyLimitLikeTheX87) {
  const TX87At64Bits Precision;
  const double Coordinates[] = {0.0, -0.0, 1e-170, 3.0, -4.0, 1.5e150};
  const TSoftExtended Limits[] = {TSoftExtended(0.0),
                                  TSoftExtended(-0.0),
                                  TSoftExtended(-25.0),
                                  TSoftExtended(1e-320),
                                  TSoftExtended(1e-305),
                                  TSoftExtended(1e-300),
                                  TSoftExtended::FromFields(false, 1100, uint64_t{1} << 63),
                                  TSoftExtended(25.0),
                                  TSoftExtended(9.0)};
  int Mismatches = 0;
  for (const double zr : Coordinates)
    for (const double zi : Coordinates)
      for (const TSoftExtended& Limit : Limits) {
        const TSoftExtended ZrSquared = TSoftExtended(zr) * zr;
        const TSoftExtended ZiSquared = TSoftExtended(zi) * zi;
        const bool Soft = SquaresExceed(zr, zi, ZrSquared, ZiSquared, Limit);
        const bool Hard = static_cast<long double>(zr) * zr + static_cast<long double>(zi) * zi >
                          ToLongDouble(Limit);
        if (Soft != Hard && ++Mismatches <= 10)
          ADD_FAILURE() << Hex(zr) << "^2 + " << Hex(zi) << "^2 > limit " << Limit.Exponent()
                        << ": soft " << Soft << ", x87 " << Hard;
      }
  EXPECT_EQ(Mismatches, 0);
}

TEST(SoftKernel, ColumnKernelPaintsTheSamePictureAsTheX87) {
  const TX87At64Bits Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    std::int32_t Hard[RowCount + 1];
    std::int32_t Soft[RowCount + 1];
    ColumnEscapeSteps<DrawParameters, long double>(c, Hard);
    ColumnEscapeSteps<DrawParameters, TSoftExtended>(c, Soft);
    for (int r = 1; r <= RowCount; ++r)
      if (Soft[r] != Hard[r] && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Soft[r] << " soft, " << Hard[r]
                      << " x87";
  }
  EXPECT_EQ(Mismatches, 0);
}

}  // namespace
