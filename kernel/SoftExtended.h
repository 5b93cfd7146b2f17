// TSoftExtended: the x87 extended format (64-bit significand, leading bit explicit, round to
// nearest-even) done in integer arithmetic, for targets whose long double is something else.
// Every operation rounds once, exactly as the x87 does with its precision control at 64 bits,
// so a build on such a target paints the same picture bit for bit.
//
// Range: results must stay normal in the x87 format (exponent -16382 to 16383). Debug builds
// assert it; release builds carry on with the wider int exponent, so a result outside that range
// is finite where the x87 would give an infinity or a denormal. Infinities and NaNs are not
// accepted as input either (asserted in debug; in release they read as finite numbers of
// exponent 1024). The conversion to double does follow the x87 store all the way: it rounds to
// a double denormal below 2^-1022 and to infinity above the double range.
//
// Speed: Draw's step is nothing but these operations, so they are written for it. Each is inlined
// into the step; zeros, denormals, far-apart exponents and results outside the double range take
// a jump that Draw's operands hardly ever take, to a plainer general path. The jumps on which
// operand is larger and on the signs stay: most steps belong to orbits that settle into a cycle,
// where they repeat and are predicted, and branch-free selections measured slower. Only the
// 64 x 64 bit product differs between compilers: one instruction where the compiler has a 128-bit
// integer type, four 32-bit products where it has not (JULIASET_SOFT_NO_INT128 forces that).
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(JULIASET_SOFT_NO_INT128)
#define JULIASET_SOFT_INT128 1
#endif

// The operations are small and Draw calls them in its innermost loop: inlined there, the
// compiler also drops whatever the signs it can see make dead (a square is never negative).
#if defined(__GNUC__)
#define JULIASET_SOFT_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define JULIASET_SOFT_INLINE __forceinline
#else
#define JULIASET_SOFT_INLINE inline
#endif

class TSoftExtended {
 public:
  static constexpr int32_t MinExponent = -16382;
  static constexpr int32_t MaxExponent = 16383;

  constexpr TSoftExtended() = default;  // +0

  // Implicit, like the built-in conversions to long double: both are exact.
  JULIASET_SOFT_INLINE constexpr TSoftExtended(double Value) {
    const uint64_t Bits = BitsOf(Value);
    const int32_t Field = static_cast<int32_t>((Bits >> 52) & 0x7ff);
    assert(Field != 0x7ff && "infinity or NaN");
    FNegative = (Bits >> 63) != 0;
    if (Field != 0) [[likely]] {
      FExponent = Field - 1023;
      FSignificand = (Bits << 11) | TopBit;
    } else if (const uint64_t Fraction = Bits & DoubleFractionMask; Fraction != 0) {
      // A double denormal is a normal number here: the exponent range is far wider.
      const int Shift = std::countl_zero(Fraction);
      FExponent = -1011 - Shift;
      FSignificand = Fraction << Shift;
    }
  }

  JULIASET_SOFT_INLINE constexpr TSoftExtended(int32_t Value) {
    if (Value == 0)
      return;
    FNegative = Value < 0;
    // Through int64 so that -INT32_MIN does not overflow.
    const uint64_t Magnitude = static_cast<uint64_t>(FNegative ? -int64_t{Value} : int64_t{Value});
    const int Shift = std::countl_zero(Magnitude);
    FExponent = 63 - Shift;
    FSignificand = Magnitude << Shift;
  }

  // Value = (-1)^Negative * Significand * 2^(Exponent - 63); Significand has bit 63 set, or is 0
  // for a zero (whose Exponent is then 0).
  static constexpr TSoftExtended FromFields(bool Negative, int32_t Exponent, uint64_t Significand) {
    TSoftExtended Result;
    Result.FNegative = Negative;
    Result.FExponent = Significand != 0 ? Exponent : 0;
    Result.FSignificand = Significand;
    assert((Significand == 0 || (Significand & TopBit) != 0) && "significand not normalised");
    return Result;
  }

  constexpr bool Negative() const { return FNegative; }
  constexpr int32_t Exponent() const { return FExponent; }
  constexpr uint64_t Significand() const { return FSignificand; }
  constexpr bool IsZero() const { return FSignificand == 0; }

  // The x87 store to double: a second rounding, nearest-even at 53 bits (fewer for a denormal).
  JULIASET_SOFT_INLINE explicit constexpr operator double() const {
    // A normal double: 11 bits go, the round bit is bit 10 and the sticky bits lie below it.
    // The field added to the rounded significand (whose leading bit adds one more to it) lets
    // a carry out of the top bit step the exponent, and the largest double become infinity.
    if (static_cast<uint32_t>(FExponent + 1022) <= 2045 && !IsZero()) [[likely]] {
      const uint64_t Kept = FSignificand >> 11;
      const uint64_t Sticky = (FSignificand & 0x3ff) != 0 ? 1 : 0;
      const uint64_t Up = (FSignificand >> 10) & (Sticky | Kept) & 1;
      const uint64_t Field = static_cast<uint64_t>(FExponent + 1022) << 52;
      return DoubleOf((static_cast<uint64_t>(FNegative) << 63) | (Field + Kept + Up));
    }
    return ToDoubleOutsideNormalRange();
  }

  friend JULIASET_SOFT_INLINE constexpr TSoftExtended operator+(const TSoftExtended& A,
                                                                const TSoftExtended& B) {
    return Add(A, B, B.FNegative);
  }
  friend JULIASET_SOFT_INLINE constexpr TSoftExtended operator-(const TSoftExtended& A,
                                                                const TSoftExtended& B) {
    return Add(A, B, !B.FNegative);
  }

  friend JULIASET_SOFT_INLINE constexpr TSoftExtended operator*(const TSoftExtended& A,
                                                                const TSoftExtended& B) {
    const bool Negative = A.FNegative != B.FNegative;
    if (A.IsZero() || B.IsZero()) [[unlikely]]
      return FromFields(Negative, 0, 0);
    uint64_t Hi = 0;
    uint64_t Lo = 0;
    Multiply64(A.FSignificand, B.FSignificand, Hi, Lo);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128): at most one
    // normalising shift.
    const uint64_t Short = ~Hi >> 63;
    Hi = (Hi << Short) | ((Lo >> 63) & Short);
    Lo <<= Short;
    return Round(Negative, A.FExponent + B.FExponent + 1 - static_cast<int32_t>(Short), Hi, Lo);
  }

  friend constexpr TSoftExtended operator/(const TSoftExtended& A, const TSoftExtended& B) {
    assert(!B.IsZero() && "division by zero");
    const bool Negative = A.FNegative != B.FNegative;
    if (A.IsZero())
      return FromFields(Negative, 0, 0);
    if ((B.FSignificand & LowHalf) == 0)
      return DivideByShort(Negative, A, B);
    return DivideLong(Negative, A, B);
  }

  friend JULIASET_SOFT_INLINE constexpr bool operator>(const TSoftExtended& A,
                                                       const TSoftExtended& B) {
    if (A.IsZero() || B.IsZero()) [[unlikely]] {
      if (A.IsZero() && B.IsZero())
        return false;  // +0 and -0 are equal
      return A.IsZero() ? B.FNegative : !A.FNegative;
    }
    if (A.FNegative != B.FNegative)
      return B.FNegative;
    // |A| > |B| when (exponent, significand) of B minus that of A borrows.
    const bool Larger = MagnitudeDifference(B, A) < 0;
    const bool Smaller = MagnitudeDifference(A, B) < 0;
    return A.FNegative ? Smaller : Larger;
  }

 private:
  static constexpr uint64_t TopBit = uint64_t{1} << 63;
  static constexpr uint64_t LowHalf = 0xffffffff;
  static constexpr uint64_t DoubleFractionMask = (uint64_t{1} << 52) - 1;
  static constexpr uint64_t DoubleInfinityBits = uint64_t{0x7ff} << 52;

  // std::bit_cast is missing from some standard libraries still in use; the builtin is there
  // in every compiler that builds this program.
  static JULIASET_SOFT_INLINE constexpr uint64_t BitsOf(double Value) {
    return __builtin_bit_cast(uint64_t, Value);
  }
  static JULIASET_SOFT_INLINE constexpr double DoubleOf(uint64_t Bits) {
    return __builtin_bit_cast(double, Bits);
  }

  // Negative when |A| < |B|, else non-negative: the exponents compared, with a borrow from the
  // significands deciding between equal ones. Neither may be zero.
  static JULIASET_SOFT_INLINE constexpr int64_t MagnitudeDifference(const TSoftExtended& A,
                                                                    const TSoftExtended& B) {
    return int64_t{A.FExponent} - B.FExponent - (A.FSignificand < B.FSignificand ? 1 : 0);
  }

  static JULIASET_SOFT_INLINE constexpr void Multiply64(uint64_t A, uint64_t B, uint64_t& Hi,
                                                        uint64_t& Lo) {
#if defined(JULIASET_SOFT_INT128)
    __extension__ using TUint128 = unsigned __int128;
    const TUint128 Product = static_cast<TUint128>(A) * B;
    Hi = static_cast<uint64_t>(Product >> 64);
    Lo = static_cast<uint64_t>(Product);
#else
    const uint64_t A0 = A & LowHalf, A1 = A >> 32;
    const uint64_t B0 = B & LowHalf, B1 = B >> 32;
    const uint64_t P00 = A0 * B0, P01 = A0 * B1, P10 = A1 * B0, P11 = A1 * B1;
    const uint64_t Middle = (P00 >> 32) + (P01 & LowHalf) + (P10 & LowHalf);
    Lo = (Middle << 32) | (P00 & LowHalf);
    Hi = P11 + (P01 >> 32) + (P10 >> 32) + (Middle >> 32);
#endif
  }

  // Significand Hi (bit 63 set) and the 64 bits below it in Lo: bit 63 of Lo is the round bit,
  // the rest count only as sticky (non-zero or not). Nearest, ties to an even significand; a
  // carry out of an all-ones significand moves the exponent up.
  static JULIASET_SOFT_INLINE constexpr TSoftExtended Round(bool Negative, int32_t Exponent,
                                                            uint64_t Hi, uint64_t Lo) {
    // Above half, or exactly half with an odd significand.
    Hi += Lo > TopBit - (Hi & 1) ? 1 : 0;
    if (Hi == 0) [[unlikely]] {
      Hi = TopBit;
      ++Exponent;
    }
    assert(Exponent >= MinExponent && Exponent <= MaxExponent && "outside the x87 normal range");
    TSoftExtended Result;
    Result.FNegative = Negative;
    Result.FExponent = Exponent;
    Result.FSignificand = Hi;
    return Result;
  }

  // Shifts Significand right by Distance (>= 0) into 128 bits, Hi:Lo. Lo carries the guard,
  // round and sticky bits with room to spare (a subtraction may shift the guard bit back into
  // the significand). Bits shifted out past Lo are jammed into its lowest bit: that 1 keeps an
  // inexact tail from ever looking like an exact tie, also after a subtraction.
  static JULIASET_SOFT_INLINE constexpr void ShiftRightJam(uint64_t Significand, int32_t Distance,
                                                           uint64_t& Hi, uint64_t& Lo) {
    if (Distance >= 64) [[unlikely]] {
      ShiftRightJamFar(Significand, Distance, Hi, Lo);
      return;
    }
    Hi = Significand >> Distance;
    // Two steps, so that a distance of 0 is no shift by 64.
    Lo = (Significand << 1) << (63 - Distance);
  }

  static constexpr void ShiftRightJamFar(uint64_t Significand, int32_t Distance, uint64_t& Hi,
                                         uint64_t& Lo) {
    Hi = 0;
    if (Distance >= 128) {
      Lo = 1;
      return;
    }
    const int Within = Distance - 64;
    Lo = (Significand >> Within) | (((Significand << 1) << (63 - Within)) != 0 ? 1 : 0);
  }

  // A + B with B's sign taken as BNegative (that is how subtraction comes in). Where the
  // compiler sees the signs (a square is never negative), the jump on them goes away.
  static JULIASET_SOFT_INLINE constexpr TSoftExtended Add(const TSoftExtended& A,
                                                          const TSoftExtended& B, bool BNegative) {
    if (A.IsZero() || B.IsZero()) [[unlikely]]
      return AddZero(A, B, BNegative);

    // Large is the operand of greater magnitude; the result takes its sign.
    const bool AIsLarge = MagnitudeDifference(A, B) >= 0;
    const int32_t LargeExponent = AIsLarge ? A.FExponent : B.FExponent;
    const int32_t SmallExponent = AIsLarge ? B.FExponent : A.FExponent;
    const uint64_t LargeSignificand = AIsLarge ? A.FSignificand : B.FSignificand;
    const uint64_t SmallSignificand = AIsLarge ? B.FSignificand : A.FSignificand;
    const bool Negative = AIsLarge ? A.FNegative : BNegative;

    uint64_t SmallHi = 0;
    uint64_t SmallLo = 0;
    ShiftRightJam(SmallSignificand, LargeExponent - SmallExponent, SmallHi, SmallLo);

    if (A.FNegative == BNegative) {
      uint64_t Hi = LargeSignificand + SmallHi;
      uint64_t Lo = SmallLo;
      if (Hi < SmallHi) {
        // A carry out: shift right one, keeping the bit that falls off as sticky.
        Lo = (Hi << 63) | (Lo >> 1) | (Lo & 1);
        Hi = (Hi >> 1) | TopBit;
        return Round(Negative, LargeExponent + 1, Hi, Lo);
      }
      return Round(Negative, LargeExponent, Hi, Lo);
    }

    uint64_t Lo = uint64_t{0} - SmallLo;
    uint64_t Hi = LargeSignificand - SmallHi - (SmallLo != 0 ? 1 : 0);
    // A long cancellation needs exponents at most one apart, and then the difference is
    // exact; further apart, at most one leading bit is lost.
    if (Hi == 0) [[unlikely]]
      return CancelledFar(Negative, LargeExponent, Lo);
    const int Shift = std::countl_zero(Hi);
    Hi = (Hi << Shift) | ((Lo >> 1) >> (63 - Shift));  // in two steps: Shift may be 0
    Lo <<= Shift;
    return Round(Negative, LargeExponent - Shift, Hi, Lo);
  }

  // A difference whose upper 64 bits cancelled: Lo is all there is (and it is exact).
  static constexpr TSoftExtended CancelledFar(bool Negative, int32_t Exponent, uint64_t Lo) {
    if (Lo == 0)
      return TSoftExtended();  // x - x is +0 under round to nearest
    const int Shift = std::countl_zero(Lo);
    return Round(Negative, Exponent - 64 - Shift, Lo << Shift, 0);
  }

  static constexpr TSoftExtended AddZero(const TSoftExtended& A, const TSoftExtended& B,
                                         bool BNegative) {
    if (B.IsZero()) {
      // -0 + -0 is -0; every other sum of zeros is +0 under round to nearest.
      if (A.IsZero())
        return FromFields(A.FNegative && BNegative, 0, 0);
      return A;
    }
    return FromFields(BNegative, B.FExponent, B.FSignificand);
  }

  // The store of a zero, or of a value outside the normal double range: a denormal, a zero
  // from underflow, or an infinity.
  constexpr double ToDoubleOutsideNormalRange() const {
    const uint64_t Sign = static_cast<uint64_t>(FNegative) << 63;
    if (IsZero())
      return DoubleOf(Sign);
    if (FExponent > 1023)
      return DoubleOf(Sign | DoubleInfinityBits);
    // A denormal keeps fewer bits, so more are rounded off; past 64 the value is below half the
    // smallest denormal and goes to zero.
    const int Shift = -1011 - FExponent;
    if (Shift > 64)
      return DoubleOf(Sign);
    uint64_t Kept = Shift == 64 ? 0 : FSignificand >> Shift;
    const uint64_t Rest = Shift == 64 ? FSignificand : FSignificand & ((uint64_t{1} << Shift) - 1);
    const uint64_t Half = uint64_t{1} << (Shift - 1);
    if (Rest > Half || (Rest == Half && (Kept & 1) != 0))
      ++Kept;
    // A carry out of the top bit makes the largest denormal 2^-1022.
    return DoubleOf(Sign | Kept);
  }

  // A divisor of at most 32 significant bits, such as every int32: long division in 32-bit
  // digits, two of them by the processor's 64-bit division. The mapping of grid to plane
  // divides by the column and row counts, once for every sample.
  static constexpr TSoftExtended DivideByShort(bool Negative, const TSoftExtended& A,
                                               const TSoftExtended& B) {
    const uint64_t Divisor = B.FSignificand >> 32;  // in [2^31, 2^32)
    const uint64_t High = A.FSignificand >> 32;
    // Digits of Significand * 2^32 / Divisor, a 65 or 64-bit quotient: the first is 0 or 1.
    const uint64_t First = High >= Divisor ? 1 : 0;
    const uint64_t Numerator2 =
        ((High - (First != 0 ? Divisor : 0)) << 32) | (A.FSignificand & LowHalf);
    const uint64_t Second = Numerator2 / Divisor;
    const uint64_t Numerator3 = (Numerator2 % Divisor) << 32;
    const uint64_t Third = Numerator3 / Divisor;
    const uint64_t Remainder = Numerator3 % Divisor;
    if (First != 0) {
      // |A| >= |B|: the last bit of the 65 is the round bit.
      const uint64_t Rest = (Third << 63) | (Remainder != 0 ? 1 : 0);
      return Round(Negative, A.FExponent - B.FExponent, TopBit | (Second << 31) | (Third >> 1),
                   Rest);
    }
    // |A| < |B|: 64 bits, and the round bit from the remainder: Remainder / Divisor >= 1/2.
    const bool RoundBit = 2 * Remainder >= Divisor;
    const bool Sticky = 2 * Remainder != (RoundBit ? Divisor : 0);
    const uint64_t Rest = (static_cast<uint64_t>(RoundBit) << 63) | (Sticky ? 1 : 0);
    return Round(Negative, A.FExponent - B.FExponent - 1, (Second << 32) | Third, Rest);
  }

  // Any divisor: long division, one quotient bit a step. Draw never needs it.
  static constexpr TSoftExtended DivideLong(bool Negative, const TSoftExtended& A,
                                            const TSoftExtended& B) {
    const uint64_t Divisor = B.FSignificand;
    int32_t Exponent = A.FExponent - B.FExponent;
    uint64_t Remainder = A.FSignificand;
    uint64_t Quotient = 0;
    if (Remainder >= Divisor) {
      Remainder -= Divisor;
      Quotient = 1;
    } else {
      --Exponent;
    }
    // Invariant Remainder < Divisor; the doubled remainder may need 65 bits, hence the carry.
    const auto NextBit = [&Remainder, Divisor]() {
      const bool Carry = (Remainder & TopBit) != 0;
      Remainder <<= 1;
      if (Carry || Remainder >= Divisor) {
        Remainder -= Divisor;
        return uint64_t{1};
      }
      return uint64_t{0};
    };
    while ((Quotient & TopBit) == 0)
      Quotient = (Quotient << 1) | NextBit();
    // One more bit decides the half; any remainder left says "above the half".
    // (A quotient is never exactly a tie, but the remainder still tells a near one apart.)
    const uint64_t RoundBit = NextBit();
    const uint64_t Rest = (RoundBit << 63) | (Remainder != 0 ? 1 : 0);
    return Round(Negative, Exponent, Quotient, Rest);
  }

  bool FNegative = false;
  int32_t FExponent = 0;
  uint64_t FSignificand = 0;
};
