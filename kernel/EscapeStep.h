// The arithmetic of Draw for one sample: the grid position to the plane, and the orbit of
// z -> z^2 - 0.885 step by step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "DrawArithmetic.h"
#include "Extended.h"
#include "PictureParameters.h"

// Grid position to plane: Min + ((Max - Min) * Index) / Count, in that order, with the
// intermediates in extended precision and the result rounded to double.
template <class TExt = DrawArithmetic>
constexpr double GridToPlane(std::int32_t Index, double Min, double Max, std::int32_t Count) {
  if constexpr (std::is_same_v<TExt, TPairArithmetic>)
    return GridToPlane<TSoftExtended>(Index, Min, Max, Count);
  else
    return static_cast<double>(Min + (TExt(Max) - Min) * Index / Count);
}

// What AdvanceOrbit returns while the orbit goes on.
inline constexpr std::int32_t OrbitGoing = -1;

// The escape test m > Limit for m = ZrSquared + ZiSquared, the extended squares of zr and zi.
// The software type first forms the same sum in double arithmetic, which the processor does
// beside the integer work: it is off by less than 2^-51 of itself, so outside a margin of 2^-40
// around the limit it settles the test, and only inside that margin is the extended sum formed.
template <class TExt>
JULIASET_INLINE_STEP bool SquaresExceed(double zr, double zi, const TExt& ZrSquared,
                                        const TExt& ZiSquared, const TExt& Limit) {
  if constexpr (std::is_same_v<TExt, TSoftExtended>) {
    // A normal positive limit only: the bounds are relative.
    const double Near = static_cast<double>(Limit);
    if (Near >= 0x1p-1000) {
      const double Approximate = zr * zr + zi * zi;
      if (Approximate > Near * (1 + 0x1p-40))
        return true;
      if (Approximate < Near * (1 - 0x1p-40))
        return false;
    }
  }
  const TExt m = ZrSquared + ZiSquared;
  return m > Limit;
}

// One turn of the step loop for an orbit whose stored values are zr and zi after k steps (k = 0:
// the point itself). First the test of step k, m = zr * zr + zi * zi > P.EscapeLimit, which the
// point itself skips; then, unless the orbit has ended, step k + 1:
//   new zr = zr * zr - zi * zi - P.ParamReal,  new zi = (zr * 2.0) * zi - P.ParamImag.
// So the squares serve both m and the step that follows. Intermediates are extended, the
// stored zr and zi are doubles; Limit is P.EscapeLimit as an extended value, which a caller that
// runs many orbits makes once. Returns OrbitGoing, or once the orbit has ended the step at
// which it left |z|^2 <= P.EscapeLimit (1 to P.MaxIterations), or 0 if it stayed.
template <const TPictureParameters& P, class TExt = DrawArithmetic>
JULIASET_INLINE_STEP std::int32_t AdvanceOrbit(double& zr, double& zi, std::int32_t& k,
                                               const TExt Limit = TExt(P.EscapeLimit)) {
  if constexpr (std::is_same_v<TExt, TPairArithmetic>) {
    // The pair step on one lane, DirectPairStep where it can; what it cannot do exactly,
    // PairStep does, and what that cannot, the software type.
    using TVector = PairArithmetic::TVectors<1>;
    TVector::TReal NewZr, NewZi;
    TVector::TMask Escaped, Unsure;
    const TVector::TReal Zr{zr};
    const TVector::TReal Zi{zi};
    // Whether the direct step's results are the x87's: then PairStep is not needed.
    bool Sure = false;
    if constexpr (P.ParamImag == 0) {
      TVector::TMask Near;
      if (PairArithmetic::MayFuseMultiplyAdd && PairArithmetic::FusedProducts())
        PairArithmetic::DirectPairStep<PairArithmetic::MayFuseMultiplyAdd>(
            Zr, Zi, P.ParamReal, P.ParamImag, P.EscapeLimit, NewZr, NewZi, Escaped, Near, Unsure);
      else
        PairArithmetic::DirectPairStep<PairArithmetic::HasFusedMultiplyAdd>(
            Zr, Zi, P.ParamReal, P.ParamImag, P.EscapeLimit, NewZr, NewZi, Escaped, Near, Unsure);
      if (k != 0 && Escaped[0] != 0) [[unlikely]]
        return k;
      Sure = Unsure[0] == 0 && (k == 0 || Near[0] == 0);
    }
    if (!Sure) {
      const TVector::TMask Tested{k != 0 ? -1 : 0};
      if (PairArithmetic::MayFuseMultiplyAdd && PairArithmetic::FusedProducts())
        PairArithmetic::PairStep<PairArithmetic::MayFuseMultiplyAdd>(
            Zr, Zi, Tested, P.ParamReal, P.ParamImag, P.EscapeLimit, NewZr, NewZi, Escaped, Unsure);
      else
        PairArithmetic::PairStep<PairArithmetic::HasFusedMultiplyAdd>(
            Zr, Zi, Tested, P.ParamReal, P.ParamImag, P.EscapeLimit, NewZr, NewZi, Escaped, Unsure);
      if (Unsure[0] != 0) [[unlikely]]
        return AdvanceOrbit<P, TSoftExtended>(zr, zi, k);
      if (Escaped[0] != 0) [[unlikely]]
        return k;
    }
    if (k == P.MaxIterations) [[unlikely]]
      return 0;
    zr = NewZr[0];
    zi = NewZi[0];
    ++k;
    return OrbitGoing;
  } else {
    const TExt ZrSquared = TExt(zr) * zr;
    const TExt ZiSquared = TExt(zi) * zi;
    if (k != 0 && SquaresExceed(zr, zi, ZrSquared, ZiSquared, Limit)) [[unlikely]]
      return k;
    if (k == P.MaxIterations) [[unlikely]]
      return 0;
    // Doubling a double is exact (|zr| <= 5 here, far from overflow): zr * 2.0 is formed in
    // double, which spares the x87 one operation. And zi is read again, not kept on the x87.
    ReadAgain<TExt>(zi);
    const double NewZr = static_cast<double>(ZrSquared - ZiSquared - P.ParamReal);
    const double NewZi = static_cast<double>(TExt(zr * 2.0) * zi - P.ParamImag);
    zr = NewZr;
    zi = NewZi;
    ++k;
    return OrbitGoing;
  }
}

// The step (1 to P.MaxIterations) at which the orbit of (cr, ci) leaves
// |z|^2 <= P.EscapeLimit, or 0 if it stays.
template <const TPictureParameters& P, class TExt = DrawArithmetic>
std::int32_t EscapeStep(double cr, double ci) {
  double zr = cr;
  double zi = ci;
  std::int32_t k = 0;
  std::int32_t Result;
  while ((Result = AdvanceOrbit<P, TExt>(zr, zi, k)) == OrbitGoing) {
  }
  return Result;
}
