// TSoftExtended against the x87 itself: every operation the render uses, on millions of operands
// and on the hard cases (ties, carries, cancellation, denormal doubles), compared bit for bit.
// Only this file touches long double; the type under test never does.
#include "Extended.h"
#include "SoftExtended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define SOFT_TEST_HAVE_FPU_CONTROL 1
#else
#define SOFT_TEST_HAVE_FPU_CONTROL 0
#endif

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87");

namespace {

constexpr uint64_t TopBit = uint64_t{1} << 63;
constexpr uint64_t AllOnes = ~uint64_t{0};

// The x87 layout: 64-bit significand (leading bit explicit), then sign and 15-bit biased
// exponent. Built from bytes so that every significand can be reached.
long double ToLongDouble(const TSoftExtended& X) {
  const uint64_t Significand = X.Significand();
  const uint16_t SignAndExponent =
      static_cast<uint16_t>((X.Negative() ? 0x8000 : 0) | (X.IsZero() ? 0 : X.Exponent() + 16383));
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &Significand, 8);
  std::memcpy(Bytes + 8, &SignAndExponent, 2);
  long double Result;
  std::memcpy(&Result, Bytes, sizeof Result);
  return Result;
}

struct TFields {
  bool Negative = false;
  int32_t Exponent = 0;
  uint64_t Significand = 0;
  bool operator==(const TFields&) const = default;
};

TFields FieldsOf(const TSoftExtended& X) {
  return {X.Negative(), X.Exponent(), X.Significand()};
}

// Empty for what the soft type never produces: denormals, unnormals, infinities and NaNs.
std::optional<TFields> FieldsOf(long double X) {
  unsigned char Bytes[sizeof(long double)];
  std::memcpy(Bytes, &X, sizeof X);
  uint64_t Significand;
  uint16_t SignAndExponent;
  std::memcpy(&Significand, Bytes, 8);
  std::memcpy(&SignAndExponent, Bytes + 8, 2);
  const bool Negative = (SignAndExponent & 0x8000) != 0;
  const int32_t Field = SignAndExponent & 0x7fff;
  if (Field == 0 && Significand == 0)
    return TFields{Negative, 0, 0};
  if (Field == 0 || Field == 0x7fff || (Significand & TopBit) == 0)
    return std::nullopt;
  return TFields{Negative, Field - 16383, Significand};
}

std::string Hex(const TFields& X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%c0x%016" PRIx64 "*2^(%" PRId32 "-63)", X.Negative ? '-' : '+',
                X.Significand, X.Exponent);
  return Text;
}
std::string Hex(const TSoftExtended& X) {
  return Hex(FieldsOf(X));
}
std::string Hex(long double X) {
  if (const auto Fields = FieldsOf(X))
    return Hex(*Fields);
  unsigned char Bytes[10];
  std::memcpy(Bytes, &X, 10);
  std::string Text = "non-normal x87 bytes";
  for (int I = 9; I >= 0; --I) {
    char Byte[4];
    std::snprintf(Byte, sizeof Byte, " %02x", Bytes[I]);
    Text += Byte;
  }
  return Text;
}
std::string Hex(double X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%a (0x%016" PRIx64 ")", X, std::bit_cast<uint64_t>(X));
  return Text;
}
std::string Hex(int32_t X) {
  return std::to_string(X);
}

// Collects mismatches of one test, reporting the first few in full: a broken rounding rule
// would otherwise print a million lines.
class TMismatches {
 public:
  ~TMismatches() { EXPECT_EQ(FFailed, 0) << "mismatches among " << FChecked << " checks"; }

  template <class TDescribe>
  void Expect(bool Same, TDescribe&& Describe) {
    ++FChecked;
    if (!Same && ++FFailed <= 20)
      ADD_FAILURE() << Describe();
  }

  template <class TDescribe>
  void Same(const TSoftExtended& Soft, long double Hard, TDescribe&& Describe) {
    const auto HardFields = FieldsOf(Hard);
    Expect(HardFields && *HardFields == FieldsOf(Soft),
           [&] { return Describe() + "\n  soft: " + Hex(Soft) + "\n  x87:  " + Hex(Hard); });
  }

  template <class TDescribe>
  void Same(double Soft, double Hard, TDescribe&& Describe) {
    Expect(std::bit_cast<uint64_t>(Soft) == std::bit_cast<uint64_t>(Hard),
           [&] { return Describe() + "\n  soft: " + Hex(Soft) + "\n  x87:  " + Hex(Hard); });
  }

  template <class TDescribe>
  void Same(bool Soft, bool Hard, TDescribe&& Describe) {
    Expect(Soft == Hard, [&] {
      return Describe() + "\n  soft: " + (Soft ? "true" : "false") +
             ", x87: " + (Hard ? "true" : "false");
    });
  }

 private:
  int64_t FChecked = 0;
  int64_t FFailed = 0;
};

TSoftExtended Negated(const TSoftExtended& X) {
  return TSoftExtended::FromFields(!X.Negative(), X.Exponent(), X.Significand());
}

uint64_t Range(std::mt19937_64& Rng, uint64_t Count) {
  return Rng() % Count;
}
int32_t Between(std::mt19937_64& Rng, int32_t Low, int32_t High) {
  return Low + static_cast<int32_t>(Range(Rng, static_cast<uint64_t>(High - Low) + 1));
}
uint64_t LowMask(int Bits) {
  return Bits >= 64 ? AllOnes : (uint64_t{1} << Bits) - 1;
}

// Uniform bits rarely make long carries or exact results, so a share of the significands are
// runs of equal bits, short (trailing zeros) or next to a power of two.
uint64_t RandomSignificand(std::mt19937_64& Rng) {
  uint64_t Bits = 0;
  switch (Range(Rng, 4)) {
    case 0:
      Bits = Rng();
      break;
    case 1:
      Bits = (Rng() & 1) != 0 ? AllOnes : 0;
      for (int Flip = 0, Flips = 1 + static_cast<int>(Range(Rng, 3)); Flip < Flips; ++Flip) {
        const int Low = static_cast<int>(Range(Rng, 64));
        Bits ^= LowMask(1 + static_cast<int>(Range(Rng, 64 - Low))) << Low;
      }
      break;
    case 2:
      Bits = Rng() & ~LowMask(static_cast<int>(Range(Rng, 64)));
      break;
    default:
      Bits = (Rng() & 1) != 0 ? AllOnes - Range(Rng, 16) : Range(Rng, 16);
      break;
  }
  return Bits | TopBit;
}

TSoftExtended RandomExtended(std::mt19937_64& Rng, int32_t MinExponent, int32_t MaxExponent) {
  return TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, MinExponent, MaxExponent),
                                   RandomSignificand(Rng));
}

// Any finite double with its exponent field in [MinField, MaxField] (0 gives denormals, zeros).
double RandomDouble(std::mt19937_64& Rng, int MinField, int MaxField) {
  const uint64_t Field = static_cast<uint64_t>(Between(Rng, MinField, MaxField));
  const uint64_t Fraction = RandomSignificand(Rng) >> 11 & LowMask(52);
  return std::bit_cast<double>((Rng() & TopBit) | Field << 52 | Fraction);
}

struct TBinaryOp {
  const char* Name;
  TSoftExtended (*Soft)(const TSoftExtended&, const TSoftExtended&);
  long double (*Hard)(long double, long double);
};

const TBinaryOp Plus{"+", [](const TSoftExtended& A, const TSoftExtended& B) { return A + B; },
                     [](long double A, long double B) { return A + B; }};
const TBinaryOp Minus{"-", [](const TSoftExtended& A, const TSoftExtended& B) { return A - B; },
                      [](long double A, long double B) { return A - B; }};
const TBinaryOp Times{"*", [](const TSoftExtended& A, const TSoftExtended& B) { return A * B; },
                      [](long double A, long double B) { return A * B; }};
const TBinaryOp Over{"/", [](const TSoftExtended& A, const TSoftExtended& B) { return A / B; },
                     [](long double A, long double B) { return A / B; }};

void Check(TMismatches& M, const TBinaryOp& Op, const TSoftExtended& A, const TSoftExtended& B) {
  M.Same(Op.Soft(A, B), Op.Hard(ToLongDouble(A), ToLongDouble(B)),
         [&] { return Hex(A) + " " + Op.Name + " " + Hex(B); });
}

// Both orders and both operations, so that either operand can be the larger one.
void CheckSumsAndDifferences(TMismatches& M, const TSoftExtended& A, const TSoftExtended& B) {
  Check(M, Plus, A, B);
  Check(M, Plus, B, A);
  Check(M, Minus, A, B);
  Check(M, Minus, B, A);
}

void CheckProducts(TMismatches& M, const TSoftExtended& A, const TSoftExtended& B) {
  Check(M, Times, A, B);
  Check(M, Times, B, A);
}

void CheckToDouble(TMismatches& M, const TSoftExtended& X) {
  M.Same(static_cast<double>(X), static_cast<double>(ToLongDouble(X)),
         [&] { return "double(" + Hex(X) + ")"; });
}

void CheckGreater(TMismatches& M, const TSoftExtended& A, const TSoftExtended& B) {
  M.Same(A > B, ToLongDouble(A) > ToLongDouble(B), [&] { return Hex(A) + " > " + Hex(B); });
  M.Same(B > A, ToLongDouble(B) > ToLongDouble(A), [&] { return Hex(B) + " > " + Hex(A); });
}

const std::array<int32_t, 14> EdgeIntegers{0,
                                           1,
                                           -1,
                                           2,
                                           -2,
                                           3,
                                           25,
                                           460,
                                           630,
                                           -630,
                                           1 << 30,
                                           (1 << 30) + 1,
                                           std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()};

const std::array<uint64_t, 10> EdgeSignificands{TopBit,
                                                TopBit | 1,
                                                AllOnes,
                                                AllOnes - 1,
                                                0xaaaaaaaaaaaaaaaa,
                                                0xd555555555555555,
                                                0xffffffff00000000,
                                                0x80000000ffffffff,
                                                0xc000000000000001,
                                                0xfffffffffffff800};

// --- the harness itself ---

TEST(SoftExtendedTest, ReferenceRunsAtSixtyFourBitPrecision) {
#if SOFT_TEST_HAVE_FPU_CONTROL
  fpu_control_t Control;
  _FPU_GETCW(Control);
  EXPECT_EQ(Control & 0x300, _FPU_EXTENDED) << "x87 precision control is not at 64 bits";
#endif
  // The byte layout used to build operands, checked on values whose encoding is known.
  const struct {
    long double Value;
    TFields Fields;
  } Known[] = {{1.0L, {false, 0, TopBit}},
               {-0.0L, {true, 0, 0}},
               {-3.0L, {true, 1, 0xc000000000000000}},
               {0x1.fffffffffffffffep-16382L, {false, -16382, AllOnes}}};
  for (const auto& K : Known) {
    EXPECT_EQ(FieldsOf(K.Value), K.Fields) << Hex(K.Value);
    const TSoftExtended Soft =
        TSoftExtended::FromFields(K.Fields.Negative, K.Fields.Exponent, K.Fields.Significand);
    EXPECT_EQ(FieldsOf(ToLongDouble(Soft)), K.Fields);
  }
}

TEST(SoftExtendedTest, ExtendedIsTheX87UnlessSoftIsForced) {
#if defined(JULIASET_SOFT_EXTENDED)
  EXPECT_TRUE(ExtendedIsSoft);
#else
  EXPECT_FALSE(ExtendedIsSoft);
  EXPECT_TRUE((std::is_same_v<Extended, long double>));
#endif
}

// The build without a 128-bit product must really use the portable one.
TEST(SoftExtendedTest, MultipliesWithTheProductItWasBuiltFor) {
#if defined(JULIASET_SOFT_NO_INT128) || !defined(__SIZEOF_INT128__)
  constexpr bool WantInt128 = false;
#else
  constexpr bool WantInt128 = true;
#endif
#if defined(JULIASET_SOFT_INT128)
  EXPECT_TRUE(WantInt128);
#else
  EXPECT_FALSE(WantInt128);
#endif
}

// --- conversions ---

TEST(SoftExtendedTest, ConvertsEveryKindOfDoubleExactly) {
  std::mt19937_64 Rng(11);
  TMismatches M;
  const auto CheckDouble = [&M](double D) {
    M.Same(TSoftExtended(D), static_cast<long double>(D),
           [&] { return "Extended(" + Hex(D) + ")"; });
  };
  for (const double D :
       {0.0, -0.0, 1.0, -1.7, 1.7, 0.885, std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()})
    CheckDouble(D);
  for (int I = 0; I < 1'000'000; ++I)
    CheckDouble(RandomDouble(Rng, 0, 2046));
  // Denormals of every length, where the conversion must normalise.
  for (int I = 0; I < 200'000; ++I)
    CheckDouble(RandomDouble(Rng, 0, 1));
  for (int Bit = 0; Bit < 52; ++Bit)
    CheckDouble(std::bit_cast<double>(uint64_t{1} << Bit));
}

TEST(SoftExtendedTest, ConvertsInt32Exactly) {
  std::mt19937_64 Rng(12);
  TMismatches M;
  const auto CheckInteger = [&M](int32_t I) {
    M.Same(TSoftExtended(I), static_cast<long double>(I),
           [&] { return "Extended(" + Hex(I) + ")"; });
  };
  for (const int32_t I : EdgeIntegers)
    CheckInteger(I);
  for (int Bit = 0; Bit < 31; ++Bit) {
    CheckInteger(int32_t{1} << Bit);
    CheckInteger(-(int32_t{1} << Bit));
  }
  for (int I = 0; I < 500'000; ++I)
    CheckInteger(static_cast<int32_t>(static_cast<uint32_t>(Rng())));
}

TEST(SoftExtendedTest, RoundsToDoubleLikeTheX87Store) {
  std::mt19937_64 Rng(13);
  TMismatches M;
  // Wider than double on both sides: overflow to infinity, denormals, underflow to zero.
  for (int I = 0; I < 1'000'000; ++I)
    CheckToDouble(M, RandomExtended(Rng, -1140, 1100));
  for (int I = 0; I < 200'000; ++I)
    CheckToDouble(M, RandomExtended(Rng, -16382, 16383));
  for (const bool Negative : {false, true}) {
    CheckToDouble(M, TSoftExtended::FromFields(Negative, 0, 0));
    for (const uint64_t Significand : EdgeSignificands)
      for (int32_t Exponent = -1140; Exponent <= 1030; ++Exponent)
        CheckToDouble(M, TSoftExtended::FromFields(Negative, Exponent, Significand));
  }
}

TEST(SoftExtendedTest, RoundsTiesToEvenAndCarriesWhenStoringADouble) {
  std::mt19937_64 Rng(14);
  TMismatches M;
  // At every exponent the bits dropped are the low ones: 11 for a normal double, more for a
  // denormal. Around that cut: exactly half (to even), one unit either side of half, and an
  // all-ones kept part so that rounding up carries into the exponent (or to infinity).
  for (int32_t Exponent = -1080; Exponent <= 1024; ++Exponent) {
    const int Dropped = Exponent >= -1022 ? 11 : -1011 - Exponent;
    const uint64_t Half = Dropped > 64 ? 0 : uint64_t{1} << (Dropped - 1);
    const uint64_t DroppedMask = LowMask(Dropped);
    for (int I = 0; I < 60; ++I) {
      uint64_t Kept = Rng() & ~DroppedMask;
      if (I % 4 == 0)
        Kept = ~DroppedMask;  // all ones: the carry case
      for (const uint64_t Tail : {Half, Half + 1, Half - 1, Half | (Rng() & (Half - 1))}) {
        const uint64_t Significand = (Kept | (Tail & DroppedMask)) | TopBit;
        CheckToDouble(M, TSoftExtended::FromFields((Rng() & 1) != 0, Exponent, Significand));
      }
    }
  }
}

// --- addition and subtraction ---

TEST(SoftExtendedTest, AddsAndSubtractsRandomOperands) {
  std::mt19937_64 Rng(21);
  TMismatches M;
  for (int I = 0; I < 1'000'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -300, 300);
    const int32_t Distance = Between(Rng, -70, 70);
    const TSoftExtended B = TSoftExtended::FromFields((Rng() & 1) != 0, A.Exponent() + Distance,
                                                      RandomSignificand(Rng));
    CheckSumsAndDifferences(M, A, B);
  }
  // Far apart: the smaller one is all sticky bits.
  for (int I = 0; I < 200'000; ++I)
    CheckSumsAndDifferences(M, RandomExtended(Rng, -16000, 16000),
                            RandomExtended(Rng, -16000, 16000));
}

TEST(SoftExtendedTest, AddsAndSubtractsNearTiesAndCarriesIntoTheExponent) {
  std::mt19937_64 Rng(22);
  TMismatches M;
  // B is Distance binades below A, so its low Distance bits fall below A's last place. Those
  // bits are set to exactly half of A's last place (a tie), half of half (a tie after a
  // subtraction loses a bit), or one unit off either; past 64 bits the tail is all sticky.
  for (int Distance = 1; Distance <= 130; ++Distance) {
    const int Low = Distance > 64 ? 64 : Distance;
    const uint64_t Half = uint64_t{1} << (Low - 1);
    const uint64_t Quarter = Half >> 1;
    for (int I = 0; I < 400; ++I) {
      const uint64_t ASignificand = I < static_cast<int>(EdgeSignificands.size())
                                        ? EdgeSignificands[I]
                                        : RandomSignificand(Rng);
      const TSoftExtended A =
          TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, -100, 100), ASignificand);
      const uint64_t High = Low == 64 ? 0 : RandomSignificand(Rng) & ~LowMask(Low);
      for (const uint64_t Tail : {Half, Half + 1, Half - 1, Quarter, Quarter + 1, Quarter - 1}) {
        const uint64_t Significand = High | (Tail & LowMask(Low)) | TopBit;
        CheckSumsAndDifferences(
            M, A,
            TSoftExtended::FromFields((Rng() & 1) != 0, A.Exponent() - Distance, Significand));
      }
    }
  }
}

TEST(SoftExtendedTest, CancelsToExactZerosWithTheRightSign) {
  std::mt19937_64 Rng(23);
  TMismatches M;
  const TSoftExtended Zero = TSoftExtended::FromFields(false, 0, 0);
  const TSoftExtended NegativeZero = TSoftExtended::FromFields(true, 0, 0);
  for (const TSoftExtended& A : {Zero, NegativeZero})
    for (const TSoftExtended& B : {Zero, NegativeZero})
      CheckSumsAndDifferences(M, A, B);
  for (int I = 0; I < 200'000; ++I) {
    const TSoftExtended X = RandomExtended(Rng, -16000, 16000);
    CheckSumsAndDifferences(M, X, X);           // x - x
    CheckSumsAndDifferences(M, X, Negated(X));  // x + (-x)
    CheckSumsAndDifferences(M, X, Zero);
    CheckSumsAndDifferences(M, X, NegativeZero);
  }
}

TEST(SoftExtendedTest, SubtractsCloseOperandsWithLongCancellation) {
  std::mt19937_64 Rng(24);
  TMismatches M;
  for (int I = 0; I < 500'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -300, 300);
    const int Changed = 1 + static_cast<int>(Range(Rng, 64));
    const uint64_t Mask = LowMask(Changed);
    // Same binade with the low bits changed, or just below the binade (a borrow that crosses a
    // power of two: 2^e - tiny).
    const uint64_t Same = ((A.Significand() & ~Mask) | (Rng() & Mask)) | TopBit;
    const uint64_t Below = (AllOnes - (Rng() & Mask)) | TopBit;
    const bool Negative = A.Negative() != ((Rng() & 1) != 0);
    CheckSumsAndDifferences(M, A, TSoftExtended::FromFields(Negative, A.Exponent(), Same));
    CheckSumsAndDifferences(M, A, TSoftExtended::FromFields(Negative, A.Exponent() - 1, Below));
  }
}

TEST(SoftExtendedTest, SubtractsDoubles) {
  std::mt19937_64 Rng(25);
  TMismatches M;
  for (int I = 0; I < 500'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -100, 100);
    const double D = I % 2 == 0 ? RandomDouble(Rng, 1023 - 100, 1023 + 100)
                                : static_cast<double>(A) * (1 + (Rng() & 0xff) * 0x1p-50);
    M.Same(A - D, ToLongDouble(A) - D, [&] { return Hex(A) + " - " + Hex(D); });
    M.Same(A + D, ToLongDouble(A) + D, [&] { return Hex(A) + " + " + Hex(D); });
    M.Same(D - A, D - ToLongDouble(A), [&] { return Hex(D) + " - " + Hex(A); });
  }
  // The render subtracts ParamImag = 0.0 from a product that may be -0.
  for (const double D : {0.0, -0.0})
    for (const TSoftExtended& A : {TSoftExtended(0.0), TSoftExtended(-0.0), TSoftExtended(1.5)})
      M.Same(A - D, ToLongDouble(A) - D, [&] { return Hex(A) + " - " + Hex(D); });
}

// --- multiplication ---

TEST(SoftExtendedTest, MultipliesRandomOperands) {
  std::mt19937_64 Rng(31);
  TMismatches M;
  for (int I = 0; I < 1'000'000; ++I)
    CheckProducts(M, RandomExtended(Rng, -8000, 8000), RandomExtended(Rng, -8000, 8000));
}

TEST(SoftExtendedTest, MultipliesExactTiesAndExtremes) {
  std::mt19937_64 Rng(32);
  TMismatches M;
  // Odd factors of L and 65 - L or 66 - L bits make products of 64 to 66 significant bits:
  // the 65-bit ones end in exactly half a last place, the rest sit right next to it.
  for (int I = 0; I < 500'000; ++I) {
    const int ABits = 2 + static_cast<int>(Range(Rng, 62));
    const int BBits = 65 - ABits + static_cast<int>(Range(Rng, 2));
    const auto OddOfLength = [&Rng](int Bits) {
      return ((Rng() & LowMask(Bits)) | 1 | (uint64_t{1} << (Bits - 1))) << (64 - Bits);
    };
    CheckProducts(
        M, TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, -100, 100), OddOfLength(ABits)),
        TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, -100, 100), OddOfLength(BBits)));
  }
  // Extreme significands at extreme exponents: the product stays just inside the normal range.
  const std::array<int32_t, 6> Exponents{-8191, -1, 0, 1, 8000, 8191};
  for (const uint64_t ASignificand : EdgeSignificands)
    for (const uint64_t BSignificand : EdgeSignificands)
      for (const int32_t AExponent : Exponents)
        for (const int32_t BExponent : Exponents)
          for (const bool Negative : {false, true})
            CheckProducts(M, TSoftExtended::FromFields(Negative, AExponent, ASignificand),
                          TSoftExtended::FromFields(false, BExponent, BSignificand));
  // Zeros keep the product's sign.
  for (const TSoftExtended& A : {TSoftExtended(0.0), TSoftExtended(-0.0)})
    for (const TSoftExtended& B : {TSoftExtended(0.0), TSoftExtended(-0.0), TSoftExtended(-2.5)})
      CheckProducts(M, A, B);
}

TEST(SoftExtendedTest, MultipliesByDoublesAndIntegers) {
  std::mt19937_64 Rng(33);
  TMismatches M;
  for (int I = 0; I < 500'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -600, 600);
    const double D = RandomDouble(Rng, 0, 2046);
    const int32_t N = static_cast<int32_t>(static_cast<uint32_t>(Rng()));
    M.Same(A * D, ToLongDouble(A) * D, [&] { return Hex(A) + " * " + Hex(D); });
    M.Same(A * 2.0, ToLongDouble(A) * 2.0, [&] { return Hex(A) + " * 2.0"; });
    M.Same(A * N, ToLongDouble(A) * N, [&] { return Hex(A) + " * " + Hex(N); });
  }
  for (const int32_t N : EdgeIntegers)
    for (const uint64_t Significand : EdgeSignificands) {
      const TSoftExtended A = TSoftExtended::FromFields(true, 3, Significand);
      M.Same(A * N, ToLongDouble(A) * N, [&] { return Hex(A) + " * " + Hex(N); });
    }
}

// --- division ---

TEST(SoftExtendedTest, DividesRandomOperands) {
  std::mt19937_64 Rng(41);
  TMismatches M;
  for (int I = 0; I < 300'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -8000, 8000);
    const TSoftExtended B = RandomExtended(Rng, -8000, 8000);
    Check(M, Over, A, B);
    Check(M, Over, B, A);
  }
  for (const uint64_t ASignificand : EdgeSignificands)
    for (const uint64_t BSignificand : EdgeSignificands)
      Check(M, Over, TSoftExtended::FromFields(false, 0, ASignificand),
            TSoftExtended::FromFields(true, 0, BSignificand));
  Check(M, Over, TSoftExtended(-0.0), TSoftExtended(3.0));
  Check(M, Over, TSoftExtended(0.0), TSoftExtended(-3.0));
}

TEST(SoftExtendedTest, DividesByIntegers) {
  std::mt19937_64 Rng(42);
  TMismatches M;
  const auto CheckQuotient = [&M](const TSoftExtended& A, int32_t N) {
    M.Same(A / N, ToLongDouble(A) / N, [&] { return Hex(A) + " / " + Hex(N); });
  };
  for (int I = 0; I < 200'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -300, 300);
    CheckQuotient(A, 630);
    CheckQuotient(A, 460);
    CheckQuotient(A, Between(Rng, 1, 1000));
    const int32_t N = static_cast<int32_t>(static_cast<uint32_t>(Rng()));
    CheckQuotient(A, N == 0 ? 1 : N);
  }
  for (const int32_t N : EdgeIntegers)
    if (N != 0)
      for (const uint64_t Significand : EdgeSignificands)
        CheckQuotient(TSoftExtended::FromFields(false, 10, Significand), N);
}

// A divisor of at most 32 significant bits is divided in 32-bit digits, a longer one bit by bit:
// divisors on both sides of that line, against numerators above, equal to and just below them
// (a quotient of 65 bits, exactly 1, or 64 bits).
TEST(SoftExtendedTest, DividesByShortAndLongDivisorsAlike) {
  std::mt19937_64 Rng(44);
  TMismatches M;
  for (int Bits = 1; Bits <= 64; ++Bits) {
    for (int I = 0; I < 4000; ++I) {
      const uint64_t Divisor = (RandomSignificand(Rng) & ~LowMask(64 - Bits)) | TopBit;
      const TSoftExtended B =
          TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, -200, 200), Divisor);
      const uint64_t Near = Divisor - (Rng() & LowMask(static_cast<int>(Range(Rng, 64))));
      for (const uint64_t Numerator :
           {RandomSignificand(Rng), Divisor, Near | TopBit, AllOnes, TopBit}) {
        const TSoftExtended A =
            TSoftExtended::FromFields((Rng() & 1) != 0, Between(Rng, -200, 200), Numerator);
        Check(M, Over, A, B);
      }
    }
  }
}

// The render's coordinate mapping, Min + ((Max - Min) * i) / Count, every step compared; first
// over the real bounds, then over random ones.
TEST(SoftExtendedTest, MapsEveryColumnAndRowLikeTheX87) {
  std::mt19937_64 Rng(43);
  TMismatches M;
  const auto CheckMapping = [&M](double Min, double Max, int32_t Index, int32_t Count) {
    const auto Describe = [&] {
      return "mapping " + Hex(Min) + ".." + Hex(Max) + " at " + Hex(Index) + "/" + Hex(Count);
    };
    const TSoftExtended Span = TSoftExtended(Max) - Min;
    const long double HardSpan = static_cast<long double>(Max) - Min;
    const TSoftExtended Scaled = Span * Index;
    const long double HardScaled = HardSpan * Index;
    const TSoftExtended Quotient = Scaled / Count;
    const long double HardQuotient = HardScaled / Count;
    const TSoftExtended Point = Min + Quotient;
    const long double HardPoint = Min + HardQuotient;
    M.Same(Span, HardSpan, Describe);
    M.Same(Scaled, HardScaled, Describe);
    M.Same(Quotient, HardQuotient, Describe);
    M.Same(Point, HardPoint, Describe);
    M.Same(static_cast<double>(Point), static_cast<double>(HardPoint), Describe);
  };
  for (const int32_t Count : {630, 460}) {
    for (int32_t Index = 0; Index <= Count; ++Index) {
      CheckMapping(-1.7, 1.7, Index, Count);
      // 3.4 as a double differs from the extended 1.7 - (-1.7); both are worth a look.
      CheckMapping(0.0, 3.4, Index, Count);
    }
    for (int I = 0; I < 300; ++I) {
      const double Min = RandomDouble(Rng, 1013, 1033);
      const double Max = RandomDouble(Rng, 1013, 1033);
      for (int32_t Index = 1; Index <= Count; ++Index)
        CheckMapping(Min, Max, Index, Count);
    }
  }
}

// --- comparison ---

TEST(SoftExtendedTest, ComparesLikeTheX87) {
  std::mt19937_64 Rng(51);
  TMismatches M;
  const TSoftExtended Zero = TSoftExtended::FromFields(false, 0, 0);
  const TSoftExtended NegativeZero = TSoftExtended::FromFields(true, 0, 0);
  for (int I = 0; I < 500'000; ++I) {
    const TSoftExtended A = RandomExtended(Rng, -20, 20);
    // Far, close (same binade, or one binade apart), equal, and zeros.
    CheckGreater(M, A, RandomExtended(Rng, -20, 20));
    CheckGreater(M, A,
                 TSoftExtended::FromFields((Rng() & 1) != 0, A.Exponent() + Between(Rng, -1, 1),
                                           A.Significand() ^ (Rng() & LowMask(4))));
    CheckGreater(M, A, A);
    CheckGreater(M, A, Zero);
    CheckGreater(M, A, NegativeZero);
    const int32_t N = Between(Rng, -2000000, 2000000);
    M.Same(A > N, ToLongDouble(A) > N, [&] { return Hex(A) + " > " + Hex(N); });
  }
  CheckGreater(M, Zero, NegativeZero);
  // The escape test m > 25 at and around 25 itself.
  const uint64_t TwentyFive = uint64_t{25} << 59;
  for (const uint64_t Significand : {TwentyFive - 1, TwentyFive, TwentyFive + 1}) {
    const TSoftExtended X = TSoftExtended::FromFields(false, 4, Significand);
    M.Same(X > 25, ToLongDouble(X) > 25, [&] { return Hex(X) + " > 25"; });
  }
}

// --- what lies outside the supported range ---

#ifndef NDEBUG
TEST(SoftExtendedDeathTest, AssertsOnInputsAndResultsItDoesNotModel) {
  EXPECT_DEATH(TSoftExtended(std::numeric_limits<double>::infinity()), "infinity or NaN");
  EXPECT_DEATH(TSoftExtended(std::numeric_limits<double>::quiet_NaN()), "infinity or NaN");
  const TSoftExtended Huge = TSoftExtended::FromFields(false, 16383, AllOnes);
  EXPECT_DEATH(Huge * 2.0, "outside the x87 normal range");
  const TSoftExtended Tiny = TSoftExtended::FromFields(false, -16382, TopBit);
  EXPECT_DEATH(Tiny / 2, "outside the x87 normal range");
  EXPECT_DEATH(Tiny / 0, "division by zero");
}
#endif

}  // namespace
