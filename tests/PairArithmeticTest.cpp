// Draw's step in pairs of doubles against the x87 (x86 only): the products, the differences and
// the stores it is made of, on random operands and on the awkward ones (ties at bit 64 and at
// bit 53, carries, binade edges, cancellations, far-apart and tiny operands), the whole step
// around the escape limit, and the column kernel at every vector width. Built twice: with the
// fused multiply-add (and four lanes) and with Dekker's product (two lanes). And the kernel
// that runs x87 lanes and pair lanes at once (bench/HybridColumnEscapeSteps.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../bench/HybridColumnEscapeSteps.h"
#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "PairArithmetic.h"
#include "PairColumnEscapeSteps.h"
#include "Unit1Constants.h"
#include "X87Control.h"

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87");

namespace {

using namespace PairArithmetic;
using TOne = TVectors<1>;
using TReal = TOne::TReal;
using TMask = TOne::TMask;

std::string Hex(long double X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%La", X);
  return Text;
}

bool Same(double A, double B) {
  return __builtin_bit_cast(std::uint64_t, A) == __builtin_bit_cast(std::uint64_t, B);
}

// A pair's value, exactly: it has 64 bits at most, so the x87's sum rounds nothing.
long double Value(const TPair<TReal>& X) {
  return static_cast<long double>(X.Hi[0]) + X.Lo[0];
}

TPair<TReal> Product(double A, double B) {
  return Round64(TwoProduct(TReal{A}, TReal{B}));
}

class PairArithmetic : public testing::Test {
 protected:
  void SetUp() override {
#if defined(__FMA__)
    if (!__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2"))
      GTEST_SKIP() << "this processor has no FMA and AVX2";
#endif
    X87::SetPrecision(X87::Precision64);
  }

  const X87::TRestore Restore;
  std::mt19937_64 Rng{20261225};

  // A double with a significand of Bits random bits and an exponent in [Low, High].
  double Random(int Bits, int Low, int High) {
    const std::uint64_t Significand = (Rng() >> (64 - Bits)) | (std::uint64_t{1} << (Bits - 1));
    const int Exponent = std::uniform_int_distribution<int>(Low, High)(Rng);
    const double Magnitude = std::ldexp(static_cast<double>(Significand), Exponent - Bits + 1);
    return Rng() & 1 ? -Magnitude : Magnitude;
  }
};

// Products as the x87 rounds them to 64 bits: random operands, and operands of 33 bits whose
// products have 65 or 66, so that a third of them are ties at bit 64 (and some carry into the
// next binade when rounded).
TEST_F(PairArithmetic, ProductsRoundLikeTheX87) {
  int Mismatches = 0;
  for (int I = 0; I < 400000; ++I) {
    const int Bits = I % 2 == 0 ? 53 : 33;
    const double A = Random(Bits, -200, 10);
    const double B = Random(Bits, -200, 10);
    const long double Want = static_cast<long double>(A) * B;
    const long double Got = Value(Product(A, B));
    if (Got != Want && ++Mismatches <= 10)
      ADD_FAILURE() << Hex(A) << " * " << Hex(B) << ": " << Hex(Got) << ", x87 " << Hex(Want);
  }
  // Powers of two times values just above and below them: the binade edge.
  for (const double A : {1.0, 0.5, 2.0, 0x1p-300})
    for (const double B : {1.0 + 0x1p-52, 1.0 - 0x1p-53, 1.0 + 0x1p-11, 1.0 - 0x1p-11,
                           0x1.fffffffffffffp0, 0x1.0000000000001p0})
      EXPECT_EQ(Value(Product(A, B)), static_cast<long double>(A) * B) << Hex(A) << " * " << Hex(B);
  // The square of 1 - 2^-53 lies just below 1, where the binade below rounds at half the bit.
  for (const double A : {1.0 - 0x1p-53, 1.0 - 0x1p-52, 0x1.fffffffffffffp-1, 1.0 + 0x1p-52})
    EXPECT_EQ(Value(Product(A, A)), static_cast<long double>(A) * A) << Hex(A) << "^2";
  EXPECT_EQ(Mismatches, 0);
}

// Differences of 64-bit values as the x87 rounds them, wherever the pairs call them sure: values
// far apart and near each other (long cancellations), with few bits (ties) and many, at powers
// of two (binade edges). The unsure ones are the software type's; there must be few.
TEST_F(PairArithmetic, DifferencesRoundLikeTheX87) {
  int Mismatches = 0;
  int Unsure = 0;
  const int Cases = 400000;
  for (int I = 0; I < Cases; ++I) {
    const int Bits = I % 3 == 0 ? 53 : I % 3 == 1 ? 33 : 20;
    const double A1 = Random(Bits, -20, 5);
    const double A2 = Random(Bits, -20, 5);
    TPair<TReal> A = Product(A1, A2);
    TPair<TReal> B;
    switch (I % 4) {
      case 0:  // anywhere, up to 120 binades apart
        B = Product(Random(Bits, -80, 5), Random(Bits, -80, 5));
        break;
      case 1: {  // within a few units of the last place: cancellation
        const double Near =
            A.Hi[0] + std::ldexp(static_cast<double>(I % 9) - 4, std::ilogb(A.Hi[0]) - 52);
        B = Product(Near, 1.0);
        B.Lo[0] = Product(A1, A2).Lo[0] * (I % 5 == 0 ? -1 : 1);
        B = Round64(TwoSum(B.Hi, B.Lo));
        break;
      }
      case 2:  // a power of two less a little, or a power of two itself
        A = Product(std::ldexp(1.0, I % 40 - 20), 1.0);
        B = Product(Random(Bits, -100, -21), Random(Bits, -20, 0));
        break;
      default:  // the map's own constant taken away
        B = Product(ParamReal, 1.0);
        break;
    }
    if (I % 2)
      std::swap(A, B);
    TMask Flag{};
    const TPair<TReal> Got = Difference(A, B, Flag);
    if (Flag[0] != 0) {
      ++Unsure;
      continue;
    }
    const long double Want = Value(A) - Value(B);
    if (Value(Got) != Want && ++Mismatches <= 10)
      ADD_FAILURE() << Hex(Value(A)) << " - " << Hex(Value(B)) << ": " << Hex(Value(Got))
                    << ", x87 " << Hex(Want);
  }
  EXPECT_EQ(Mismatches, 0);
  EXPECT_LT(Unsure, Cases / 1000) << Unsure << " unsure differences";
}

// Values 64 binades apart whose difference lies a hair from a tie: the smaller one's last bits,
// rounded away in the pairs' sum, decide it. Unsure, or right.
TEST_F(PairArithmetic, FarApartDifferencesNearATieAreUnsureOrRight) {
  const TPair<TReal> One{TReal{1.0}, TReal{0x1p-63}};  // 1 + 2^-63
  for (const double Tail : {0x1p-120, -0x1p-120, 0x1p-118, -0x1p-125}) {
    const TPair<TReal> Small{TReal{0x1p-64}, TReal{Tail}};
    for (const bool Swapped : {false, true}) {
      const TPair<TReal>& A = Swapped ? Small : One;
      const TPair<TReal>& B = Swapped ? One : Small;
      TMask Flag{};
      const TPair<TReal> Got = Difference(A, B, Flag);
      const long double Want = Value(A) - Value(B);
      EXPECT_TRUE(Flag[0] != 0 || Value(Got) == Want)
          << Hex(Value(A)) << " - " << Hex(Value(B)) << ": " << Hex(Value(Got)) << ", x87 "
          << Hex(Want);
    }
  }
}

// The store to double rounds the 64-bit value once, ties to even at bit 53, as the x87's store.
TEST_F(PairArithmetic, StoresRoundLikeTheX87) {
  int Mismatches = 0;
  for (int I = 0; I < 400000; ++I) {
    // 27 and 28-bit operands: the product's bit 54 is often the last one, a tie at bit 53.
    const int Bits = I % 2 == 0 ? 53 : 27 + I % 4 / 2;
    const TPair<TReal> X = Product(Random(Bits, -30, 5), Random(Bits, -30, 5));
    const double Want = static_cast<double>(Value(X));
    const double Got = Store(X)[0];
    if (!Same(Got, Want) && ++Mismatches <= 10)
      ADD_FAILURE() << Hex(Value(X)) << ": " << Hex(Got) << ", x87 " << Hex(Want);
  }
  // A zero keeps its sign.
  EXPECT_TRUE(Same(Store(Product(-0.0, 3.0))[0], -0.0));
  EXPECT_TRUE(Same(Store(Product(0.0, 3.0))[0], 0.0));
  EXPECT_EQ(Mismatches, 0);
}

// The whole step, orbit going on or ended, against the x87's: random points of the disc, points
// at |z|^2 = 25 and a hair either side, zeros, tiny and denormal operands.
TEST_F(PairArithmetic, StepsLikeTheX87) {
  std::vector<std::pair<double, double>> Points{
      {3.0, 4.0},
      {5.0, 0.0},
      {0.0, -5.0},
      {0.0, 0.0},
      {-0.0, 0.0},
      {0.0, -0.0},
      {1e-320, 0.5},
      {0.5, -4e-310},
      {0x1p-460, 0x1p-455},
      {0x1p-440, 1.0},
      {1.0, 0x1p-449},
      {0x1p-600, -0.0},
      // The double sum of the squares is exactly 25, the extended one above it.
      {0x1.1626fda35242dp+2, 0x1.3c6cf5a058d02p+1},
      {0x1.b9ac82c8410c4p+1, 0x1.cf2ae5741a9a8p+1}};
  for (int I = 0; I < 200000; ++I) {
    const double Angle = std::uniform_real_distribution<double>(0.0, 6.3)(Rng);
    const double Radius = I % 4 == 0   ? 5.0 * (1 + std::ldexp(static_cast<double>(I % 9) - 4, -41))
                          : I % 4 == 1 ? 5.0 * (1 + std::ldexp(static_cast<double>(I % 9) - 4, -52))
                                       : std::uniform_real_distribution<double>(0.0, 5.0)(Rng);
    Points.emplace_back(Radius * std::cos(Angle), Radius * std::sin(Angle));
  }
  int Mismatches = 0;
  int Escaped = 0;
  for (const auto& [zr, zi] : Points) {
    double HardZr = zr, HardZi = zi, PairZr = zr, PairZi = zi;
    std::int32_t HardK = 1, PairK = 1;
    const std::int32_t Hard = AdvanceOrbit<DrawParameters, long double>(HardZr, HardZi, HardK);
    const std::int32_t Got = AdvanceOrbit<DrawParameters, TPairArithmetic>(PairZr, PairZi, PairK);
    Escaped += Hard != OrbitGoing;
    if ((Got != Hard || !Same(PairZr, HardZr) || !Same(PairZi, HardZi)) && ++Mismatches <= 10)
      ADD_FAILURE() << "z = " << Hex(zr) << " + " << Hex(zi) << "i: pairs " << Got << ", "
                    << Hex(PairZr) << " + " << Hex(PairZi) << "i; x87 " << Hard << ", "
                    << Hex(HardZr) << " + " << Hex(HardZi) << "i";
  }
  EXPECT_EQ(Mismatches, 0);
  EXPECT_GT(Escaped, 10000);
  EXPECT_LT(Escaped, static_cast<int>(Points.size()) - 10000);
}

// The direct step rounds each stored value once, straight from the exact sum: wherever it calls
// a lane sure, its values and escape are the x87's. Operands of 33 bits give squares and
// products of 66 that the x87's roundings to 64 bits often move onto a tie at bit 53, so that
// the x87 stores another double than the one rounding of the exact value (a 113-bit quad holds
// that exact value for these operands): those lanes must be unsure.
TEST_F(PairArithmetic, DirectStepIsTheX87sWhereSure) {
  using TTwo = TVectors<2>;
  std::vector<std::pair<double, double>> Points{
      {0.0, 0.0},
      {-0.0, 0.5},
      {0.5, -0.0},
      {1e-320, 0.5},
      {0.5, -4e-310},
      {0x1p-480, 0.5},
      {0x1p-490, 0x1p-480},
      {-1.0, 0x1p-1000},
      {3.0, 4.0},
      {0x1.1626fda35242dp+2, 0x1.3c6cf5a058d02p+1},
      // 2 zr zi lies 2^-1080 below a tie at bit 53 near 2^-1015: the x87 rounds it onto the
      // tie at bit 64 and then up to even, the product's error underflows onto the tie.
      {0x1.bcbd21b3p-11, 0x1.75e71a85p-1006}};
  const std::size_t Table = Points.size();
  const int Random33 = 300000;
  for (int I = 0; I < 2 * Random33; ++I) {
    const int Bits = I < Random33 ? 33 : 53;
    Points.emplace_back(Random(Bits, -8, 1), Random(Bits, -8, 1));
  }
  int Mismatches = 0;
  int MovedZr = 0;
  int MovedZi = 0;
  for (std::size_t I = 0; I + 1 < Points.size(); I += 2) {
    TTwo::TReal NewZr, NewZi;
    TTwo::TMask Escaped, Near, Unsure;
    DirectPairStep(TTwo::TReal{Points[I].first, Points[I + 1].first},
                   TTwo::TReal{Points[I].second, Points[I + 1].second}, ParamReal, ParamImag,
                   EscapeLimit, NewZr, NewZi, Escaped, Near, Unsure);
    for (int Lane = 0; Lane < 2; ++Lane) {
      const auto [zr, zi] = Points[I + Lane];
      double HardZr = zr, HardZi = zi;
      std::int32_t K = 1;
      const std::int32_t Hard = AdvanceOrbit<DrawParameters, long double>(HardZr, HardZi, K);
      const bool Sure = Unsure[Lane] == 0 && (Escaped[Lane] != 0 || Near[Lane] == 0);
      const bool Right = Escaped[Lane] != 0 ? Hard == 1
                                            : Hard == OrbitGoing && Same(NewZr[Lane], HardZr) &&
                                                  Same(NewZi[Lane], HardZi);
      if (Sure && !Right && ++Mismatches <= 10)
        ADD_FAILURE() << "z = " << Hex(zr) << " + " << Hex(zi) << "i: direct "
                      << (Escaped[Lane] != 0 ? "escaped" : "") << Hex(NewZr[Lane]) << " + "
                      << Hex(NewZi[Lane]) << "i; x87 " << Hard << ", " << Hex(HardZr) << " + "
                      << Hex(HardZi) << "i";
      if (I + Lane >= Table && I + Lane < Table + Random33 && Hard == OrbitGoing) {
        const __float128 Zr = zr, Zi = zi;
        MovedZr += !Same(static_cast<double>(Zr * Zr - Zi * Zi - ParamReal), HardZr);
        MovedZi += !Same(static_cast<double>(2 * Zr * Zi), HardZi);
      }
    }
  }
  EXPECT_EQ(Mismatches, 0);
  EXPECT_GT(MovedZr, 0) << "no zr the x87's roundings moved";
  EXPECT_GT(MovedZi, 0) << "no zi the x87's roundings moved";
}

// Figures whose ParamImag is a zero of either sign: a zero zi is stored with the sign the x87
// gives it (taking away -0 turns a product of -0 into +0), the figures' own step as well.
constexpr TPictureParameters MinusZeroImag = [] {
  TPictureParameters P = DrawParameters;
  P.ParamImag = -0.0;
  return P;
}();
constexpr TPictureParameters PlusZeroImag = DrawParameters;

template <const TPictureParameters& P>
void ExpectZeroSignsLikeTheX87(const char* Name) {
  const std::pair<double, double> Points[] = {{-1.0, 0.0}, {-1.0, -0.0}, {1.0, 0.0},
                                              {1.0, -0.0}, {0.0, 0.0},   {-0.0, -0.0},
                                              {0.0, 1.5},  {-0.0, 1.5},  {0.5, -0.25}};
  for (const auto& [zr, zi] : Points) {
    double HardZr = zr, HardZi = zi, PairZr = zr, PairZi = zi;
    std::int32_t HardK = 1, PairK = 1;
    const std::int32_t Hard = AdvanceOrbit<P, long double>(HardZr, HardZi, HardK);
    const std::int32_t Got = AdvanceOrbit<P, TPairArithmetic>(PairZr, PairZi, PairK);
    EXPECT_TRUE(Got == Hard && Same(PairZr, HardZr) && Same(PairZi, HardZi))
        << Name << ", z = " << Hex(zr) << " + " << Hex(zi) << "i: pairs " << Hex(PairZr) << " + "
        << Hex(PairZi) << "i; x87 " << Hex(HardZr) << " + " << Hex(HardZi) << "i";
  }
}

TEST_F(PairArithmetic, ZeroImagOfEitherSignStoresTheX87sZero) {
  ExpectZeroSignsLikeTheX87<MinusZeroImag>("ParamImag -0");
  ExpectZeroSignsLikeTheX87<PlusZeroImag>("ParamImag +0");
}

// Every vector width and number of groups paints the x87's picture, and so do the x87 lanes and
// the pairs at once (at each column's end the x87 lanes take over the pairs' orbits).
template <class TKernel>
int ColumnMismatches(const char* Name, TKernel Kernel) {
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    std::int32_t Hard[RowCount + 1];
    std::int32_t Pairs[RowCount + 1];
    ColumnEscapeSteps<DrawParameters, long double>(c, Hard);
    Kernel(c, Pairs);
    for (int r = 1; r <= RowCount; ++r)
      if (Pairs[r] != Hard[r] && ++Mismatches <= 10)
        ADD_FAILURE() << Name << ": sample (" << c << ", " << r << "): " << Pairs[r] << ", x87 "
                      << Hard[r];
  }
  return Mismatches;
}

template <int Lanes, int Groups>
int PairMismatches() {
  const std::string Name = std::to_string(Lanes) + " lanes, " + std::to_string(Groups) + " groups";
  return ColumnMismatches(Name.c_str(), PairColumnEscapeSteps<DrawParameters, Lanes, Groups>);
}

TEST_F(PairArithmetic, ColumnKernelPaintsTheX87sPictureAtEveryWidth) {
  EXPECT_EQ((PairMismatches<1, 1>()), 0);
  EXPECT_EQ((PairMismatches<2, 3>()), 0);
  EXPECT_EQ((PairMismatches<4, 2>()), 0);
  EXPECT_EQ((PairMismatches<PairLaneCount, PairGroupCount>()), 0);
}

TEST_F(PairArithmetic, X87AndPairLanesAtOncePaintTheX87sPicture) {
  EXPECT_EQ(ColumnMismatches("5 x87 lanes, 2 pair lanes",
                             HybridColumnEscapeSteps<DrawParameters, 5, 2, 1, 6>),
            0);
  EXPECT_EQ(ColumnMismatches("1 x87 lane, 2 x 4 pair lanes",
                             HybridColumnEscapeSteps<DrawParameters, 1, 4, 2, 1>),
            0);
}

}  // namespace
