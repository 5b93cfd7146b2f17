// Draw's step in double arithmetic, exact as the x87 computes it, on several orbits at once.
//
// Every product in the step is a product of two doubles, so it is exact as a pair of doubles:
// the rounded product and its error, by a fused multiply-add where the processor has one, or by
// Dekker's product of Veltkamp's halves where it has none. A value with a 64-bit significand is
// such a pair too. Rounding an exact pair to 64 bits rounds its small part to the 64th bit of the
// value, by adding and taking away a constant whose last bit is that bit. A difference of two
// 64-bit values is made an exact pair by two-sum chains and rounded the same way. The store to
// double is one double addition of the pair, which rounds the exact value once, as the x87's
// store does.
//
// It is exact where the parts of every pair are normal doubles and a difference's rounding is
// decided by the bits the pairs hold. A step outside that ground (an operand tiny but not zero, a
// difference of far-apart values within a hair of a tie, a result near the bottom of the double
// range, a sum of squares within 2^-40 of the limit) is marked unsure, and the caller does it in
// TSoftExtended. In Draw's picture that never happens; the tests go looking for it.
//
// That step rounds as often as the x87 does. The column kernel runs DirectPairStep first, which
// forms each stored value from the exact sum with one rounding and tells the few steps whose
// x87 roundings could have changed it, for PairStep to do.
//
// The operations work on GCC vectors of Lanes doubles, one orbit a lane: two in an SSE2, NEON or
// WebAssembly SIMD register, four with AVX. A vector of one is the single orbit.
#pragma once

#include <cstdint>

#include "Extended.h"

#if defined(__FMA__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif
#if defined(__wasm_relaxed_simd__)
#include <emscripten/em_asm.h>
#endif

// Marks a kernel that runs Draw's step in pairs of doubles (and maps the grid in TSoftExtended,
// once per sample). The kernel's templates hold the limit in their arithmetic; this one needs
// no value of it.
struct TPairArithmetic {
  constexpr TPairArithmetic() = default;
  constexpr TPairArithmetic(std::int32_t) {}
};

namespace PairArithmetic {

// TReal, and what a comparison of TReal gives (all ones or all zeros in each lane), and its bits.
// Written out for each width: GCC drops a vector size that depends on a template parameter.
template <int Lanes>
struct TVectors;
#define JULIASET_PAIR_VECTORS(Lanes)                                     \
  template <>                                                            \
  struct TVectors<Lanes> {                                               \
    typedef double TReal __attribute__((vector_size(8 * Lanes)));        \
    typedef std::int64_t TMask __attribute__((vector_size(8 * Lanes)));  \
    typedef std::uint64_t TBits __attribute__((vector_size(8 * Lanes))); \
  };
JULIASET_PAIR_VECTORS(1)
JULIASET_PAIR_VECTORS(2)
JULIASET_PAIR_VECTORS(4)
#undef JULIASET_PAIR_VECTORS

#if defined(__FP_FAST_FMA)
inline constexpr bool HasFusedMultiplyAdd = true;
#else
inline constexpr bool HasFusedMultiplyAdd = false;
#endif

// WebAssembly's relaxed SIMD has a multiply-add that an engine may run fused or not. A program
// built with it has two modules (cmake/toolchains/relaxed-simd-link.mjs): one whose fused steps
// cannot run, and one that the page loads where a probe at start shows that the engine fuses
// (ui/web/fused-products.js), which then sets juliasetFusedProducts.
#if defined(__wasm_relaxed_simd__)
inline constexpr bool MayFuseMultiplyAdd = true;
inline bool FusedProducts() {
  static const bool Fused = EM_ASM_INT({ return Module['juliasetFusedProducts'] ? 1 : 0; }) != 0;
  return Fused;
}
#else
inline constexpr bool MayFuseMultiplyAdd = HasFusedMultiplyAdd;
inline bool FusedProducts() {
  return HasFusedMultiplyAdd;
}
#endif

// The constants of the step. WebAssembly has vector constants only as immediates, which V8
// builds anew at each use out of two 64-bit moves and an insert; read from memory they cost a
// load, or nothing where V8 keeps them in registers. So in WebAssembly they live in a variable
// the compiler cannot fold (juliaset_node_kernel_bench; docs/speed.md).
struct TStepConstants {
  std::uint64_t MagnitudeBits;
  std::uint64_t ExponentBits;
  double Splitter;
  double LastUnit;
  double RoundingMagic;
  double FarApart;
  double NearTie;
  double TinyOperand;
  double TinyResult;
  double SumBound;
  double ProductBound;
  // 2^-960's bits less one, plus 2^63.
  std::uint64_t TinyProductBits;
};
#if defined(__wasm__)
inline TStepConstants StepConstants =
#else
inline constexpr TStepConstants StepConstants =
#endif
    {.MagnitudeBits = 0x7fffffffffffffff,
     .ExponentBits = 0x7ff0000000000000,
     .Splitter = 134217729.0,
     .LastUnit = 0x1p-53,
     .RoundingMagic = 0x1.8p-11,
     .FarApart = 0x1p37,
     .NearTie = 0x1p-64 - 0x1p-103,
     .TinyOperand = 0x1p-450,
     .TinyResult = 0x1p-900,
     .SumBound = 3 * 0x1p-64 * (1 + 0x1p-20),
     .ProductBound = 0x1p-64 * (1 + 0x1p-20),
     .TinyProductBits = __builtin_bit_cast(std::uint64_t, 0x1p-960) + 0x7fffffffffffffff};

template <class TReal>
struct TPair {
  TReal Hi;
  TReal Lo;
};

template <class TReal>
JULIASET_INLINE_STEP auto BitsOf(TReal Value) {
  constexpr int Lanes = sizeof(TReal) / 8;
  return __builtin_bit_cast(typename TVectors<Lanes>::TBits, Value);
}

template <class TBits>
JULIASET_INLINE_STEP auto RealOf(TBits Bits) {
  constexpr int Lanes = sizeof(TBits) / 8;
  return __builtin_bit_cast(typename TVectors<Lanes>::TReal, Bits);
}

template <class TReal>
JULIASET_INLINE_STEP TReal Abs(TReal Value) {
  return RealOf(BitsOf(Value) & StepConstants.MagnitudeBits);
}

// A * B - P, rounded once.
template <class TReal>
JULIASET_INLINE_STEP TReal FusedMultiplySubtract(TReal A, TReal B, TReal P) {
  constexpr int Lanes = sizeof(TReal) / 8;
#if defined(__FMA__) && (defined(__x86_64__) || defined(__i386__))
  if constexpr (Lanes == 2)
    return reinterpret_cast<TReal>(_mm_fmsub_pd(
        reinterpret_cast<__m128d>(A), reinterpret_cast<__m128d>(B), reinterpret_cast<__m128d>(P)));
  if constexpr (Lanes == 4)
    return reinterpret_cast<TReal>(_mm256_fmsub_pd(
        reinterpret_cast<__m256d>(A), reinterpret_cast<__m256d>(B), reinterpret_cast<__m256d>(P)));
#elif defined(__wasm_relaxed_simd__)
  // A * B + C, with the engine's rounding: once where the page chose this module.
  typedef double TTwo __attribute__((vector_size(16)));
  if constexpr (Lanes == 2)
    return __builtin_wasm_fma_f64x2(A, B, -P);
  // One lane as two, by the same instruction, so that what checks the one checks the other.
  if constexpr (Lanes == 1)
    return TReal{FusedMultiplySubtract(TTwo{A[0], A[0]}, TTwo{B[0], B[0]}, TTwo{P[0], P[0]})[0]};
#elif defined(__aarch64__)
  if constexpr (Lanes == 2)
    return reinterpret_cast<TReal>(vfmaq_f64(reinterpret_cast<float64x2_t>(-P),
                                             reinterpret_cast<float64x2_t>(A),
                                             reinterpret_cast<float64x2_t>(B)));
  // Four lanes are two NEON registers.
  if constexpr (Lanes == 4) {
    float64x2_t Halves[3][2];
    __builtin_memcpy(Halves[0], &A, sizeof A);
    __builtin_memcpy(Halves[1], &B, sizeof B);
    __builtin_memcpy(Halves[2], &P, sizeof P);
    const float64x2_t Result[2] = {vfmaq_f64(-Halves[2][0], Halves[0][0], Halves[1][0]),
                                   vfmaq_f64(-Halves[2][1], Halves[0][1], Halves[1][1])};
    TReal Whole;
    __builtin_memcpy(&Whole, Result, sizeof Whole);
    return Whole;
  }
#endif
  TReal Result;
  for (int Lane = 0; Lane < Lanes; ++Lane)
    Result[Lane] = __builtin_fma(A[Lane], B[Lane], -P[Lane]);
  return Result;
}

// A double as Veltkamp's halves: 2^27 + 1 splits it into two of 26 bits and a sign, whose
// products are exact (for values far from overflow, as Draw's are).
template <class TReal>
struct THalves {
  TReal Hi;
  TReal Lo;
};

template <class TReal>
JULIASET_INLINE_STEP THalves<TReal> Halves(TReal A) {
  const TReal T = StepConstants.Splitter * A;
  const TReal Hi = T - (T - A);
  return {Hi, A - Hi};
}

// A * B exactly, as the rounded product and its error (for operands far from overflow and
// underflow, as Draw's are), from the operands' halves where there is no fused multiply-add.
// Every partial sum of Dekker's error is exact, so their order does not matter.
template <bool Fused, class TReal>
JULIASET_INLINE_STEP TPair<TReal> TwoProduct(TReal A, THalves<TReal> Ah, TReal B,
                                             THalves<TReal> Bh) {
  const TReal P = A * B;
  if constexpr (Fused)
    return {P, FusedMultiplySubtract(A, B, P)};
  else
    return {P, ((Ah.Hi * Bh.Hi - P) + Ah.Hi * Bh.Lo + Ah.Lo * Bh.Hi) + Ah.Lo * Bh.Lo};
}

// The halves a step's products take without a fused multiply-add: of zr, of zi, and of 2 zr,
// which are those of zr doubled. With one, none are made.
template <class TReal>
struct TStepHalves {
  THalves<TReal> Zr;
  THalves<TReal> Zi;
  THalves<TReal> TwiceZr;
};

template <bool Fused, class TReal>
JULIASET_INLINE_STEP TStepHalves<TReal> StepHalves(TReal zr, TReal zi) {
  TStepHalves<TReal> Result{};
  if constexpr (!Fused) {
    Result.Zr = Halves(zr);
    Result.Zi = Halves(zi);
    Result.TwiceZr = {Result.Zr.Hi + Result.Zr.Hi, Result.Zr.Lo + Result.Zr.Lo};
  }
  return Result;
}

template <bool Fused = HasFusedMultiplyAdd, class TReal>
JULIASET_INLINE_STEP TPair<TReal> TwoProduct(TReal A, TReal B) {
  if constexpr (Fused)
    return TwoProduct<Fused>(A, THalves<TReal>{}, B, THalves<TReal>{});
  else
    return TwoProduct<Fused>(A, Halves(A), B, Halves(B));
}

// A + B exactly, as the rounded sum and its error, whichever is larger (Knuth).
template <class TReal>
JULIASET_INLINE_STEP TPair<TReal> TwoSum(TReal A, TReal B) {
  const TReal S = A + B;
  const TReal Bv = S - A;
  const TReal Av = S - Bv;
  return {S, (A - Av) + (B - Bv)};
}

// The exact value Hi + Lo, |Lo| <= ulp(Hi) / 2, rounded to a 64-bit significand, nearest-even,
// as a pair with the same Hi. The value's 64th bit is 2^-63 of its binade's power of two: Hi's,
// or the one below where Hi is a power of two and Lo takes from it. 1.5 * 2^52 times that bit,
// added to Lo and taken away again, rounds Lo to a multiple of the bit, ties to even: Hi's own
// bits there are even (it has 11 fewer), so the parity is Lo's. Binade becomes that power of two.
template <class TReal>
JULIASET_INLINE_STEP TPair<TReal> Round64(TPair<TReal> X, TReal& Binade) {
  // Hi less 2^-53 of itself, where Lo takes from it: a power of two drops into the binade below,
  // any other Hi stays in its own (it loses one unit). A zero Hi, whose Lo is then 0 too, gives
  // a Binade of 0.
  const auto Hi = BitsOf(X.Hi);
  using TBits = decltype(Hi);
  using TMask = typename TVectors<sizeof(TBits) / 8>::TMask;
  const TBits TakesFrom =
      __builtin_bit_cast(TBits, __builtin_bit_cast(TMask, Hi ^ BitsOf(X.Lo)) >> 63);
  const TReal Lowered = X.Hi - RealOf(BitsOf(X.Hi * StepConstants.LastUnit) & TakesFrom);
  Binade = RealOf(BitsOf(Lowered) & StepConstants.ExponentBits);
  const TReal Magic = Binade * StepConstants.RoundingMagic;
  return {X.Hi, (Magic + X.Lo) - Magic};
}

template <class TReal>
JULIASET_INLINE_STEP TPair<TReal> Round64(TPair<TReal> X) {
  TReal Binade;
  return Round64(X, Binade);
}

// A - B for 64-bit values as pairs, rounded to 64 bits. Where the two lie within 2^38 of each
// other, the small parts and the error of the difference of the large ones add up exactly (the
// sum needs at most 53 bits), so the result is exact. Further apart, the smaller value's last
// bits are rounded away in that sum, by less than 2^-40 of the result's 64th bit: that decides
// the rounding only where the sum lies that near a tie, and those lanes are marked Unsure. So
// are results near the bottom of the double range, where the small part would be inexact.
template <class TReal, class TMask>
JULIASET_INLINE_STEP TPair<TReal> Difference(TPair<TReal> A, TPair<TReal> B, TMask& Unsure) {
  // Magnitudes more than 2^37 apart (the product is exact, or infinite where the values are
  // far apart anyway); a zero is far from all but zero, and its differences are exact.
  const TReal MagnitudeA = Abs(A.Hi);
  const TReal MagnitudeB = Abs(B.Hi);
  const auto Far = MagnitudeA > MagnitudeB * StepConstants.FarApart ||
                   MagnitudeB > MagnitudeA * StepConstants.FarApart;
  const TPair<TReal> S = TwoSum(A.Hi, -B.Hi);
  const TReal Rest = S.Lo + (A.Lo - B.Lo);
  const TPair<TReal> Exact = TwoSum(S.Hi, Rest);
  TReal Binade;
  const TPair<TReal> Rounded = Round64(Exact, Binade);
  // Within 2^-39 of half the 64th bit (2^-64 of the binade) from a tie.
  const auto NearTie = Abs(Exact.Lo - Rounded.Lo) >= Binade * StepConstants.NearTie;
  const auto Tiny = Abs(Exact.Hi) < StepConstants.TinyResult && Exact.Hi != 0;
  Unsure |= (reinterpret_cast<const TMask&>(Far) & NearTie) | Tiny;
  return Rounded;
}

// The store of a 64-bit value to double: one rounding of the exact sum. A zero keeps its Hi's
// sign (the error of an exact product of zero is +0, whatever the product's sign).
template <class TReal>
JULIASET_INLINE_STEP TReal Store(TPair<TReal> X) {
  const auto Zero = X.Hi == 0;
  using TBits = decltype(BitsOf(X.Hi));
  const TBits Keep = reinterpret_cast<const TBits&>(Zero);
  return RealOf((BitsOf(X.Hi) & Keep) | (BitsOf(X.Hi + X.Lo) & ~Keep));
}

// Lane masks as bits, lane 0 lowest.
template <class TMask>
JULIASET_INLINE_STEP unsigned LaneBits(TMask Mask) {
  constexpr int Lanes = sizeof(TMask) / 8;
  unsigned Bits = 0;
  for (int Lane = 0; Lane < Lanes; ++Lane)
    Bits |= (Mask[Lane] != 0 ? 1u : 0u) << Lane;
  return Bits;
}

// One step of z -> z^2 - (ParamReal + i ParamImag) for each lane, with the escape test of the
// values it starts from in the lanes Tested: Escaped where zr^2 + zi^2 > Limit surely, Unsure
// where the step or the test cannot be told exactly here (the lane's step is then to be done in
// TSoftExtended). Fused: the products by the fused multiply-add, else by Dekker's.
template <bool Fused = HasFusedMultiplyAdd, class TReal, class TMask>
JULIASET_INLINE_STEP void PairStep(TReal zr, TReal zi, TMask Tested, double ParamReal,
                                   double ParamImag, double Limit, TReal& NewZr, TReal& NewZi,
                                   TMask& Escaped, TMask& Unsure) {
  // The double sum of the squares is off by less than 2^-51 of itself.
  const TReal Approximate = zr * zr + zi * zi;
  Escaped = (Approximate > Limit * (1 + 0x1p-40)) & Tested;
  Unsure = (Approximate >= Limit * (1 - 0x1p-40)) & ~Escaped & Tested;
  // Squares and products of a zero, or of a normal double of at least 2^-450, are exact pairs of
  // normal doubles.
  Unsure |= (Abs(zr) < StepConstants.TinyOperand && zr != 0) |
            (Abs(zi) < StepConstants.TinyOperand && zi != 0);
  const TStepHalves<TReal> Split = StepHalves<Fused>(zr, zi);
  const TPair<TReal> ZrSquared = Round64(TwoProduct<Fused>(zr, Split.Zr, zr, Split.Zr));
  const TPair<TReal> ZiSquared = Round64(TwoProduct<Fused>(zi, Split.Zi, zi, Split.Zi));
  const TReal Zero{};
  const TPair<TReal> Zr =
      Difference(Difference(ZrSquared, ZiSquared, Unsure), {Zero + ParamReal, Zero}, Unsure);
  TPair<TReal> Zi = Round64(TwoProduct<Fused>(zr + zr, Split.TwiceZr, zi, Split.Zi));
  if (ParamImag != 0)
    Zi = Difference(Zi, {Zero + ParamImag, Zero}, Unsure);
  else if (__builtin_signbit(ParamImag))
    // Taking away -0 adds +0, which turns a zero product of -0 into +0, as the x87 does.
    Zi.Hi += 0.0;
  NewZr = Store(Zr);
  NewZi = Store(Zi);
}

// The same step as PairStep, with each stored value rounded once, straight from the exact sum:
// the x87's roundings to 64 bits move a result by less than Bound, so where both ends of
// [result - Bound, result + Bound] round to the same double, that double is the x87's. Elsewhere
// (a few steps in a thousand) the lane is Unsure, and so is it with a tiny product 2 zr zi or a
// zero or tiny new zr; the caller does those steps in an arithmetic that rounds as the x87 does,
// and so the test of the lanes Near the limit. Only for a ParamImag of zero (of either sign), as
// Draw's; the escape test as in PairStep, without the lanes Tested: Escaped implies Near.
template <bool Fused = HasFusedMultiplyAdd, class TReal, class TMask>
JULIASET_INLINE_STEP void DirectPairStep(TReal zr, TReal zi, double ParamReal, double ParamImag,
                                         double Limit, TReal& NewZr, TReal& NewZi, TMask& Escaped,
                                         TMask& Near, TMask& Unsure) {
  const TStepHalves<TReal> Split = StepHalves<Fused>(zr, zi);
  const TPair<TReal> ZrSquared = TwoProduct<Fused>(zr, Split.Zr, zr, Split.Zr);
  const TPair<TReal> ZiSquared = TwoProduct<Fused>(zi, Split.Zi, zi, Split.Zi);
  const TReal Approximate = ZrSquared.Hi + ZiSquared.Hi;
  Escaped = reinterpret_cast<TMask>(Approximate > Limit * (1 + 0x1p-40));
  Near = reinterpret_cast<TMask>(Approximate >= Limit * (1 - 0x1p-40));
  // zr^2 - zi^2 - ParamReal exactly as S + Lo, |Lo| <= ulp(S): the squares' small parts and the
  // errors of the two large differences. The x87 rounds zr^2, zi^2, their difference and the
  // next to 64 bits, each by at most 2^-64 of its size, at most 3 |z|^2 + ParamReal in all; the
  // bound has room for the rounding of Lo's sum and of the bound itself. Its last term makes a
  // zero or tiny result unsure.
  const TReal Zero{};
  const TPair<TReal> Squares = TwoSum(ZrSquared.Hi, -ZiSquared.Hi);
  const TPair<TReal> Sum = TwoSum(Squares.Hi, Zero - ParamReal);
  const TReal Lo = (Squares.Lo + Sum.Lo) + (ZrSquared.Lo - ZiSquared.Lo);
  const TReal Bound =
      Approximate * StepConstants.SumBound +
      ((ParamReal < 0 ? -ParamReal : ParamReal) * StepConstants.ProductBound + 0x1p-1000);
  NewZr = Sum.Hi + (Lo + Bound);
  const auto ZrUnsure = NewZr != Sum.Hi + (Lo - Bound);
  // 2 zr zi, rounded by the x87 once to 64 bits: by at most 2^-64 of itself. A product below
  // 2^-960 but not zero may have lost its error to underflow: its bits less one, taken as a
  // signed number after adding 2^63, are below those of 2^-960 (a zero's are not: on the real
  // axis zi stays zero, and the x87 keeps its sign, as Product.Hi does).
  const TPair<TReal> Product = TwoProduct<Fused>(zr + zr, Split.TwiceZr, zi, Split.Zi);
  const TReal Magnitude = Abs(Product.Hi);
  const TReal ProductBound = Magnitude * StepConstants.ProductBound;
  const auto Tiny = __builtin_bit_cast(TMask, BitsOf(Magnitude) + StepConstants.MagnitudeBits) <
                    static_cast<std::int64_t>(StepConstants.TinyProductBits);
  const auto ZiUnsure =
      (Product.Hi + (Product.Lo + ProductBound) != Product.Hi + (Product.Lo - ProductBound)) |
      reinterpret_cast<TMask>(Tiny);
  NewZi = Product.Hi;
  if (__builtin_signbit(ParamImag))
    // Taking away -0 adds +0, which turns a zero product of -0 into +0, as the x87 does.
    NewZi += 0.0;
  Unsure = reinterpret_cast<TMask>(ZrUnsure | ZiUnsure);
}

}  // namespace PairArithmetic
