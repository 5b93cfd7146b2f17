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
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

class TSoftExtended {
 public:
  static constexpr int32_t MinExponent = -16382;
  static constexpr int32_t MaxExponent = 16383;

  constexpr TSoftExtended() = default;  // +0

  // Implicit, like the built-in conversions to long double: both are exact.
  constexpr TSoftExtended(double Value) {
    const uint64_t Bits = std::bit_cast<uint64_t>(Value);
    const uint64_t Fraction = Bits & DoubleFractionMask;
    const int32_t Field = static_cast<int32_t>((Bits >> 52) & 0x7ff);
    assert(Field != 0x7ff && "infinity or NaN");
    FNegative = (Bits >> 63) != 0;
    if (Field != 0) {
      FExponent = Field - 1023;
      FSignificand = (Fraction | (uint64_t{1} << 52)) << 11;
    } else if (Fraction != 0) {
      // A double denormal is a normal number here: the exponent range is far wider.
      const int Shift = std::countl_zero(Fraction);
      FExponent = -1011 - Shift;
      FSignificand = Fraction << Shift;
    }
  }

  constexpr TSoftExtended(int32_t Value) {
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
  explicit constexpr operator double() const {
    const uint64_t Sign = static_cast<uint64_t>(FNegative) << 63;
    if (IsZero())
      return std::bit_cast<double>(Sign);
    if (FExponent > 1023)
      return std::bit_cast<double>(Sign | DoubleInfinityBits);
    // A denormal keeps fewer bits, so more are rounded off; past 64 the value is below half the
    // smallest denormal and goes to zero.
    const int Shift = FExponent >= -1022 ? 11 : -1011 - FExponent;
    if (Shift > 64)
      return std::bit_cast<double>(Sign);
    uint64_t Kept = Shift == 64 ? 0 : FSignificand >> Shift;
    const uint64_t Rest = Shift == 64 ? FSignificand : FSignificand & ((uint64_t{1} << Shift) - 1);
    const uint64_t Half = uint64_t{1} << (Shift - 1);
    if (Rest > Half || (Rest == Half && (Kept & 1) != 0))
      ++Kept;
    // Adding the rounded significand to the exponent field lets a carry out of the top bit step
    // the exponent (and turn the largest double into infinity, a big denormal into 2^-1022).
    const uint64_t Field = FExponent >= -1022 ? static_cast<uint64_t>(FExponent + 1022) << 52 : 0;
    return std::bit_cast<double>(Sign | (Field + Kept));
  }

  friend constexpr TSoftExtended operator+(const TSoftExtended& A, const TSoftExtended& B) {
    return Add(A, B, B.FNegative);
  }
  friend constexpr TSoftExtended operator-(const TSoftExtended& A, const TSoftExtended& B) {
    return Add(A, B, !B.FNegative);
  }

  friend constexpr TSoftExtended operator*(const TSoftExtended& A, const TSoftExtended& B) {
    const bool Negative = A.FNegative != B.FNegative;
    if (A.IsZero() || B.IsZero())
      return FromFields(Negative, 0, 0);
    uint64_t Hi = 0;
    uint64_t Lo = 0;
    Multiply64(A.FSignificand, B.FSignificand, Hi, Lo);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128): at most one
    // normalising shift.
    int32_t Exponent = A.FExponent + B.FExponent;
    if ((Hi & TopBit) != 0) {
      ++Exponent;
    } else {
      Hi = (Hi << 1) | (Lo >> 63);
      Lo <<= 1;
    }
    return Round(Negative, Exponent, Hi, Lo);
  }

  // Long division, one quotient bit a step: only the coordinate mapping divides, a thousand
  // times a picture, so plainness wins over speed here.
  friend constexpr TSoftExtended operator/(const TSoftExtended& A, const TSoftExtended& B) {
    assert(!B.IsZero() && "division by zero");
    const bool Negative = A.FNegative != B.FNegative;
    if (A.IsZero())
      return FromFields(Negative, 0, 0);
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

  friend constexpr bool operator>(const TSoftExtended& A, const TSoftExtended& B) {
    if (A.IsZero() || B.IsZero()) {
      if (A.IsZero() && B.IsZero())
        return false;  // +0 and -0 are equal
      return A.IsZero() ? B.FNegative : !A.FNegative;
    }
    if (A.FNegative != B.FNegative)
      return B.FNegative;
    const bool Larger = A.FExponent > B.FExponent ||
                        (A.FExponent == B.FExponent && A.FSignificand > B.FSignificand);
    const bool Smaller = B.FExponent > A.FExponent ||
                         (A.FExponent == B.FExponent && B.FSignificand > A.FSignificand);
    return A.FNegative ? Smaller : Larger;
  }

 private:
  static constexpr uint64_t TopBit = uint64_t{1} << 63;
  static constexpr uint64_t DoubleFractionMask = (uint64_t{1} << 52) - 1;
  static constexpr uint64_t DoubleInfinityBits = uint64_t{0x7ff} << 52;

  // 64 x 64 -> 128 bits from 32-bit halves (no 128-bit integer type in portable C++).
  static constexpr void Multiply64(uint64_t A, uint64_t B, uint64_t& Hi, uint64_t& Lo) {
    const uint64_t A0 = A & 0xffffffff, A1 = A >> 32;
    const uint64_t B0 = B & 0xffffffff, B1 = B >> 32;
    const uint64_t P00 = A0 * B0, P01 = A0 * B1, P10 = A1 * B0, P11 = A1 * B1;
    const uint64_t Middle = (P00 >> 32) + (P01 & 0xffffffff) + (P10 & 0xffffffff);
    Lo = (Middle << 32) | (P00 & 0xffffffff);
    Hi = P11 + (P01 >> 32) + (P10 >> 32) + (Middle >> 32);
  }

  // Significand Hi (bit 63 set) and the 64 bits below it in Lo: bit 63 of Lo is the round bit,
  // the rest count only as sticky (non-zero or not). Nearest, ties to an even significand; a
  // carry out of an all-ones significand moves the exponent up.
  static constexpr TSoftExtended Round(bool Negative, int32_t Exponent, uint64_t Hi, uint64_t Lo) {
    if (Lo > TopBit || (Lo == TopBit && (Hi & 1) != 0)) {
      if (++Hi == 0) {
        Hi = TopBit;
        ++Exponent;
      }
    }
    assert(Exponent >= MinExponent && Exponent <= MaxExponent && "outside the x87 normal range");
    return FromFields(Negative, Exponent, Hi);
  }

  // Shifts Significand right by Distance into 128 bits, Hi:Lo. Lo carries the guard, round and
  // sticky bits with room to spare (a subtraction may shift the guard bit back into the
  // significand). Bits shifted out past Lo are jammed into its lowest bit: that 1 keeps an
  // inexact tail from ever looking like an exact tie, also after a subtraction.
  static constexpr void ShiftRightJam(uint64_t Significand, int32_t Distance, uint64_t& Hi,
                                      uint64_t& Lo) {
    if (Distance == 0) {
      Hi = Significand;
      Lo = 0;
    } else if (Distance < 64) {
      Hi = Significand >> Distance;
      Lo = Significand << (64 - Distance);
    } else if (Distance == 64) {
      Hi = 0;
      Lo = Significand;
    } else if (Distance < 128) {
      Hi = 0;
      Lo = (Significand >> (Distance - 64)) | ((Significand << (128 - Distance)) != 0 ? 1 : 0);
    } else {
      Hi = 0;
      Lo = 1;
    }
  }

  // A + B with B's sign taken as BNegative (that is how subtraction comes in).
  static constexpr TSoftExtended Add(const TSoftExtended& A, const TSoftExtended& B,
                                     bool BNegative) {
    if (B.IsZero()) {
      // -0 + -0 is -0; every other sum of zeros is +0 under round to nearest.
      if (A.IsZero())
        return FromFields(A.FNegative && BNegative, 0, 0);
      return A;
    }
    if (A.IsZero())
      return FromFields(BNegative, B.FExponent, B.FSignificand);

    // Large is the operand of greater magnitude; the result takes its sign.
    const bool AIsLarge = A.FExponent > B.FExponent ||
                          (A.FExponent == B.FExponent && A.FSignificand >= B.FSignificand);
    const TSoftExtended& Large = AIsLarge ? A : B;
    const TSoftExtended& Small = AIsLarge ? B : A;
    const bool Negative = AIsLarge ? A.FNegative : BNegative;
    const bool SameSign = A.FNegative == BNegative;

    int32_t Exponent = Large.FExponent;
    uint64_t SmallHi = 0;
    uint64_t SmallLo = 0;
    ShiftRightJam(Small.FSignificand, Large.FExponent - Small.FExponent, SmallHi, SmallLo);

    uint64_t Hi = 0;
    uint64_t Lo = 0;
    if (SameSign) {
      Hi = Large.FSignificand + SmallHi;
      Lo = SmallLo;
      if (Hi < SmallHi) {
        // Carry out: shift right one, keeping the bit that falls off as sticky.
        Lo = (Hi << 63) | (Lo >> 1) | (Lo & 1);
        Hi = (Hi >> 1) | TopBit;
        ++Exponent;
      }
    } else {
      Lo = uint64_t{0} - SmallLo;
      Hi = Large.FSignificand - SmallHi - (SmallLo != 0 ? 1 : 0);
      if (Hi == 0 && Lo == 0)
        return TSoftExtended();  // x - x is +0 under round to nearest
      // A long cancellation needs exponents at most one apart, and then the difference is
      // exact; further apart, at most one leading bit is lost.
      if (Hi == 0) {
        Hi = Lo;
        Lo = 0;
        Exponent -= 64;
      }
      const int Shift = std::countl_zero(Hi);
      if (Shift != 0) {
        Hi = (Hi << Shift) | (Lo >> (64 - Shift));
        Lo <<= Shift;
        Exponent -= Shift;
      }
    }
    return Round(Negative, Exponent, Hi, Lo);
  }

  bool FNegative = false;
  int32_t FExponent = 0;
  uint64_t FSignificand = 0;
};
