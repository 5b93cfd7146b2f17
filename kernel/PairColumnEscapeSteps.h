// The escape steps of one column in pairs of doubles (PairArithmetic.h), Lanes orbits a vector
// and Groups vectors side by side. The step is a long chain of dependent operations; the lanes
// of a vector go through it together, and the groups' chains overlap.
#pragma once

#include <array>
#include <cstdint>

#include "EscapeStep.h"
#include "PairArithmetic.h"
#include "PictureParameters.h"

// Four lanes: one AVX register, or two of SSE2, NEON or VSX, whose steps the processor
// interleaves. And two groups of them: a step's chain is several times as long as the time its
// operations take to start. In WebAssembly, one SIMD register a group and three groups (chosen
// with juliaset_bench, BM_PairKernel, and juliaset_node_kernel_bench; the figures are in
// docs/speed.md).
#if defined(__wasm__)
inline constexpr int PairLaneCount = 2;
inline constexpr int PairGroupCount = 3;
#else
inline constexpr int PairLaneCount = 4;
inline constexpr int PairGroupCount = 2;
#endif

// One step of every lane of every group; Ended(Group, Lane, Step) for each lane whose orbit has
// ended, with its escape step. Lanes with Idle set are left alone. A lane whose step is unsure
// takes that step in TUnsure, an exact arithmetic of its own. Fused as in PairStep. With a
// ParamImag of zero, the step is DirectPairStep, whose unsure steps TUnsure does.
template <const TPictureParameters& P, class TUnsure,
          bool Fused = PairArithmetic::HasFusedMultiplyAdd, int Groups, class TReal, class TMask,
          class TEnded>
JULIASET_INLINE_STEP void AdvancePairGroups(TReal (&Zr)[Groups], TReal (&Zi)[Groups],
                                            TMask (&K)[Groups], const TMask (&Idle)[Groups],
                                            TEnded Ended) {
  TReal NewZr[Groups];
  TReal NewZi[Groups];
  TMask Escaped[Groups];
  TMask Unsure[Groups];
  TMask Done[Groups];
  // Unrolled, so that the groups' chains lie side by side in the code, not one after the other
  // in a loop (clang leaves the long step rolled).
#pragma GCC unroll 8
  for (int Group = 0; Group < Groups; ++Group) {
    if constexpr (P.ParamImag == 0) {
      TMask Near;
      PairArithmetic::DirectPairStep<Fused>(Zr[Group], Zi[Group], P.ParamReal, P.ParamImag,
                                            P.EscapeLimit, NewZr[Group], NewZi[Group],
                                            Escaped[Group], Near, Unsure[Group]);
      // Near the limit, but not surely beyond it (Escaped is looked at first), the test is
      // TUnsure's too. Escaped lanes are near it.
      Unsure[Group] |= Near;
      Done[Group] = Unsure[Group];
    } else {
      // Each lane's own test at step 0 is skipped: the points start inside the limit.
      PairArithmetic::PairStep<Fused>(Zr[Group], Zi[Group], TMask{} - 1, P.ParamReal, P.ParamImag,
                                      P.EscapeLimit, NewZr[Group], NewZi[Group], Escaped[Group],
                                      Unsure[Group]);
      Done[Group] = Escaped[Group] | Unsure[Group];
    }
    Done[Group] = (Done[Group] | (K[Group] == P.MaxIterations)) & ~Idle[Group];
  }
  for (int Group = 0; Group < Groups; ++Group) {
    const TReal OldZr = Zr[Group];
    const TReal OldZi = Zi[Group];
    Zr[Group] = NewZr[Group];
    Zi[Group] = NewZi[Group];
    K[Group] += 1;
    // The lanes whose orbit ended, or whose step is to be done in TUnsure.
    for (unsigned Bits = PairArithmetic::LaneBits(Done[Group]); Bits != 0; Bits &= Bits - 1) {
      const int Lane = __builtin_ctz(Bits);
      double zr = OldZr[Lane];
      double zi = OldZi[Lane];
      std::int32_t k = static_cast<std::int32_t>(K[Group][Lane]) - 1;
      std::int32_t Step;
      if (Escaped[Group][Lane] != 0)
        // Beyond the limit surely: the step, unsure or not, is not taken.
        Step = k;
      else if (Unsure[Group][Lane] != 0)
        Step = AdvanceOrbit<P, TUnsure>(zr, zi, k);
      else
        Step = 0;
      if (Step == OrbitGoing) {
        Zr[Group][Lane] = zr;
        Zi[Group][Lane] = zi;
        K[Group][Lane] = k;
        continue;
      }
      Ended(Group, Lane, Step);
    }
  }
}

// Every row's imaginary part, mapped once when the program is compiled: in TSoftExtended a
// mapping costs about as much as a few dozen pair steps, and every column maps the same rows.
template <const TPictureParameters& P>
inline constexpr auto RowPlane = [] {
  std::array<double, P.RowCount + 1> Plane{};
  for (std::int32_t Row = 1; Row <= P.RowCount; ++Row)
    Plane[Row] = GridToPlane<TSoftExtended>(Row, P.ImagMin, P.ImagMax, P.RowCount);
  return Plane;
}();

// The pair lanes of a column: lane L of group G follows the orbit of row Rows[G][L] after
// K[G][L] steps; Idle marks the lanes the column has no rows left for (Rows 0: they go on
// computing zeros).
template <const TPictureParameters& P, int Lanes, int Groups>
struct TPairLanes {
  using TVector = PairArithmetic::TVectors<Lanes>;
  typename TVector::TReal Zr[Groups];
  typename TVector::TReal Zi[Groups];
  typename TVector::TMask K[Groups];
  typename TVector::TMask Idle[Groups];
  std::int32_t Rows[Groups][Lanes];

  // The lane takes row NextRow of the column at cr, if the column has one left; else it idles.
  bool TakeNextRow(int Group, int Lane, std::int32_t& NextRow, double cr) {
    K[Group][Lane] = 0;
    if (NextRow > P.RowCount) {
      Rows[Group][Lane] = 0;
      Zr[Group][Lane] = 0;
      Zi[Group][Lane] = 0;
      Idle[Group][Lane] = -1;
      return false;
    }
    Rows[Group][Lane] = NextRow;
    Zr[Group][Lane] = cr;
    Zi[Group][Lane] = RowPlane<P>[NextRow];
    Idle[Group][Lane] = 0;
    ++NextRow;
    return true;
  }
};

template <const TPictureParameters& P, int Lanes, int Groups, bool Fused>
void PairColumnEscapeStepsWith(std::int32_t c, std::int32_t (&Steps)[P.RowCount + 1]) {
  // A point that starts outside the limit would be tested at step 0, which the step skips.
  constexpr double FarReal = P.RealMin * P.RealMin > P.RealMax * P.RealMax ? P.RealMin : P.RealMax;
  constexpr double FarImag = P.ImagMin * P.ImagMin > P.ImagMax * P.ImagMax ? P.ImagMin : P.ImagMax;
  static_assert(FarReal * FarReal + FarImag * FarImag < P.EscapeLimit * (1 - 0x1p-40),
                "every point of the plane's part starts inside the limit");
  const double cr = GridToPlane<TPairArithmetic>(c, P.RealMin, P.RealMax, P.ColumnCount);
  TPairLanes<P, Lanes, Groups> L;
  std::int32_t NextRow = 1;
  int Busy = 0;
  for (int Group = 0; Group < Groups; ++Group)
    for (int Lane = 0; Lane < Lanes; ++Lane)
      Busy += L.TakeNextRow(Group, Lane, NextRow, cr);

  while (Busy != 0)
    AdvancePairGroups<P, TSoftExtended, Fused>(L.Zr, L.Zi, L.K, L.Idle,
                                               [&](int Group, int Lane, std::int32_t Step) {
                                                 Steps[L.Rows[Group][Lane]] = Step;
                                                 Busy -= !L.TakeNextRow(Group, Lane, NextRow, cr);
                                               });
}

// With the fused multiply-add where the program may have it and has it (FusedProducts).
template <const TPictureParameters& P, int Lanes = PairLaneCount, int Groups = PairGroupCount>
void PairColumnEscapeSteps(std::int32_t c, std::int32_t (&Steps)[P.RowCount + 1]) {
  if constexpr (PairArithmetic::MayFuseMultiplyAdd && !PairArithmetic::HasFusedMultiplyAdd)
    if (PairArithmetic::FusedProducts())
      return PairColumnEscapeStepsWith<P, Lanes, Groups, true>(c, Steps);
  PairColumnEscapeStepsWith<P, Lanes, Groups, PairArithmetic::HasFusedMultiplyAdd>(c, Steps);
}
