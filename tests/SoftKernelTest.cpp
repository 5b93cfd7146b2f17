// The render's own code run twice, once with the x87's long double and once with TSoftExtended,
// over the whole picture: every stored coordinate, every value every orbit stores, every escape
// step, bit for bit. The x87 is the reference (x86 only); TSoftExtendedTest checks the single
// operations, this checks that the kernel uses no operation the software type gets wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "SoftExtended.h"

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
        const std::int32_t Hard = AdvanceOrbit<long double>(HardZr, HardZi, HardK);
        const std::int32_t Soft = AdvanceOrbit<TSoftExtended>(SoftZr, SoftZi, SoftK);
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

TEST(SoftKernel, ColumnKernelPaintsTheSamePictureAsTheX87) {
  const TX87At64Bits Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    std::int32_t Hard[RowCount + 1];
    std::int32_t Soft[RowCount + 1];
    ColumnEscapeSteps<long double>(c, Hard);
    ColumnEscapeSteps<TSoftExtended>(c, Soft);
    for (int r = 1; r <= RowCount; ++r)
      if (Soft[r] != Hard[r] && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Soft[r] << " soft, " << Hard[r]
                      << " x87";
  }
  EXPECT_EQ(Mismatches, 0);
}

}  // namespace
