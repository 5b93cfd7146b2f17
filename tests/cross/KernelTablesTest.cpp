// The Draw arithmetic against the model's checked-in tables and against the x87, for the builds
// that have neither MPFR nor an x87 of their own (other processors under emulation, and
// WebAssembly under node): every
// stored coordinate, every escape step, and every value stored along every orbit (as one
// digest, made by the host's x87 in the same test run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "ModelTables.h"
#include "OrbitDigest.h"
#include "Unit1Constants.h"

namespace {

std::string Hex(std::uint64_t Digest) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "%016" PRIx64, Digest);
  return Text;
}

// The x87's digest, from the file named by JULIASET_X87_ORBIT_DIGEST.
std::string X87Digest() {
  const char* File = std::getenv("JULIASET_X87_ORBIT_DIGEST");
  if (File == nullptr)
    return "";
  std::ifstream In(File);
  std::string Digest;
  In >> Digest;
  return Digest;
}

TEST(KernelTables, ExtendedIsTheSoftwareTypeWithoutTheX87) {
  std::printf("long double here: %d significand bits; Extended: %s\n",
              std::numeric_limits<long double>::digits,
              ExtendedIsSoft ? "TSoftExtended" : "long double");
#if !defined(__i386__) && !defined(__x86_64__)
  EXPECT_TRUE(ExtendedIsSoft);
#endif
  if (std::numeric_limits<long double>::digits != 64) {
    EXPECT_TRUE(ExtendedIsSoft);
  }
}

// Each check runs with every arithmetic the kernel can run here: the one Draw runs, and both that
// run where there is no x87 (on x86 against the x87 itself, elsewhere against its digest).
template <class TCheck>
void ForEachArithmetic(TCheck Check) {
  const auto Run = [&]<class TArithmetic>() {
    SCOPED_TRACE(ArithmeticName<TArithmetic>());
    Check.template operator()<TArithmetic>();
  };
#if defined(__i386__) || defined(__x86_64__)
  Run.template operator()<Extended>();
#endif
  Run.template operator()<TSoftExtended>();
  Run.template operator()<TPairArithmetic>();
}

// The x87 where there is one; pairs of doubles where there are vector registers of doubles;
// the software type elsewhere.
TEST(KernelTables, DrawComputesWithTheFastestExactArithmeticHere) {
  std::printf("Draw computes with %s%s\n", ArithmeticName<DrawArithmetic>(),
              PairArithmetic::FusedProducts() ? " (pairs: fused products)" : "");
#if defined(JULIASET_SOFT_EXTENDED)
  EXPECT_TRUE((std::is_same_v<DrawArithmetic, TSoftExtended>));
#elif defined(JULIASET_PAIR_ARITHMETIC)
  EXPECT_TRUE((std::is_same_v<DrawArithmetic, TPairArithmetic>));
#elif defined(__i386__) || defined(__x86_64__)
  EXPECT_TRUE((std::is_same_v<DrawArithmetic, long double>));
#elif defined(__aarch64__) || defined(__powerpc64__) || defined(__wasm__)
  EXPECT_TRUE((std::is_same_v<DrawArithmetic, TPairArithmetic>));
#else
  EXPECT_TRUE((std::is_same_v<DrawArithmetic, TSoftExtended>));
#endif
}

TEST(KernelTables, StoredCoordinatesEqualTheModel) {
  const TExtendedPrecision Precision;
  const auto& Model = ModelTables::Coordinates();
  ForEachArithmetic([&]<class TArithmetic>() {
    for (int c = 1; c <= ColumnCount; ++c)
      EXPECT_EQ(GridToPlane<TArithmetic>(c, RealMin, RealMax, ColumnCount), Model.ColumnReal[c])
          << "column " << c;
    for (int r = 1; r <= RowCount; ++r)
      EXPECT_EQ(GridToPlane<TArithmetic>(r, ImagMin, ImagMax, RowCount), Model.RowImag[r])
          << "row " << r;
  });
}

// The column kernel as Draw runs it.
TEST(KernelTables, EveryEscapeStepEqualsTheModel) {
  const TExtendedPrecision Precision;
  ForEachArithmetic([]<class TArithmetic>() {
    int Mismatches = 0;
    for (int c = 1; c <= ColumnCount; ++c) {
      std::int32_t Steps[RowCount + 1];
      std::fill(std::begin(Steps), std::end(Steps), -7);  // no step has this value
      ColumnEscapeSteps<DrawParameters, TArithmetic>(c, Steps);
      for (int r = 1; r <= RowCount; ++r)
        if (Steps[r] != ModelTables::EscapeStep(c, r) && ++Mismatches <= 10)
          ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Steps[r] << " vs model "
                        << ModelTables::EscapeStep(c, r);
    }
    EXPECT_EQ(Mismatches, 0);
  });
}

// The single-orbit path on every row of a few columns across the picture.
TEST(KernelTables, OneOrbitAtATimeGivesTheModelsSteps) {
  const TExtendedPrecision Precision;
  ForEachArithmetic([]<class TArithmetic>() {
    for (const std::int32_t c : {1, 24, 315, 606, 630}) {
      const double cr = GridToPlane<TArithmetic>(c, RealMin, RealMax, ColumnCount);
      for (std::int32_t r = 1; r <= RowCount; ++r)
        ASSERT_EQ((EscapeStep<DrawParameters, TArithmetic>(
                      cr, GridToPlane<TArithmetic>(r, ImagMin, ImagMax, RowCount))),
                  ModelTables::EscapeStep(c, r))
            << "sample (" << c << ", " << r << ")";
    }
  });
}

// Both digest tests need the x87's digest in the same run; the WebAssembly build, which cannot
// read the environment, checks its digest in a test of its own and leaves these out.
TEST(KernelTables, EveryStoredValueAlongEveryOrbitEqualsTheX87) {
  const std::string Expected = X87Digest();
  ASSERT_EQ(Expected.size(), 16u) << "no x87 digest in JULIASET_X87_ORBIT_DIGEST";
  const TExtendedPrecision Precision;
  ForEachArithmetic(
      [&]<class TArithmetic>() { EXPECT_EQ(Hex(OrbitDigest<TArithmetic>()), Expected); });
}

// Plain double gives every escape step and most coordinates; the digest must tell it apart.
TEST(KernelTables, PlainDoubleGivesAnotherDigest) {
  const std::string Expected = X87Digest();
  ASSERT_EQ(Expected.size(), 16u) << "no x87 digest in JULIASET_X87_ORBIT_DIGEST";
  EXPECT_NE(Hex(OrbitDigest<double>()), Expected);
}

}  // namespace
