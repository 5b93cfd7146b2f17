// The escape steps of one column, several orbits at a time. Each step of an orbit waits for the
// one before it, and on the x87 that chain is long (every stored value is rounded to double by
// a store and a reload), so one orbit alone leaves the processor idle most of the time. Orbits
// of different rows share nothing: run side by side, in lanes, their chains overlap.
#pragma once

#include <cstdint>
#include <type_traits>

#include "EscapeStep.h"
#include "PairColumnEscapeSteps.h"
#include "PictureParameters.h"

// Lanes per column, chosen with juliaset_bench (BM_KernelLanes, BM_SoftKernel; the figures are
// in docs/speed.md). On the x87 the chain of one step (three dependent operations, and zr's
// rounding store and reloads) is several times longer than the time the x87 needs to start the
// step's eight operations: five orbits in flight keep it busy. A step in the software type is
// long: two orbits side by side fill the gaps of one.
template <class TExt>
inline constexpr int LaneCountFor = std::is_same_v<TExt, long double> ? 5 : 2;

// Steps[r] becomes EscapeStep of the sample in column c and row r, for r = 1 to P.RowCount. A
// sample leaves its lane when its orbit ends, and the lane takes the next row.
template <const TPictureParameters& P, class TExt = DrawArithmetic,
          int LaneCount = LaneCountFor<TExt>>
void ColumnEscapeSteps(std::int32_t c, std::int32_t (&Steps)[P.RowCount + 1]) {
  if constexpr (std::is_same_v<TExt, TPairArithmetic>) {
    PairColumnEscapeSteps<P>(c, Steps);
    return;
  }
  static_assert(LaneCount >= 1 && LaneCount <= P.RowCount);
  const double cr = GridToPlane<TExt>(c, P.RealMin, P.RealMax, P.ColumnCount);
  // Lane L follows the orbit of row Rows[L] (0 once the column has no rows left for it). Plain
  // arrays and a loop that visits the lanes in turn, because that is what GCC 12 compiles well:
  // from a struct per lane it stores zr and zi together through an SSE register, and from an
  // unrolled loop it keeps lanes in x87 registers and shuffles them; each is measurably slower.
  double Zr[LaneCount];
  double Zi[LaneCount];
  std::int32_t K[LaneCount];
  std::int32_t Rows[LaneCount];
  std::int32_t NextRow = 1;
  const auto TakeNextRow = [&](int Lane) {
    if (NextRow > P.RowCount) {
      Rows[Lane] = 0;
      return false;
    }
    Rows[Lane] = NextRow;
    Zr[Lane] = cr;
    Zi[Lane] = GridToPlane<TExt>(NextRow, P.ImagMin, P.ImagMax, P.RowCount);
    K[Lane] = 0;
    ++NextRow;
    return true;
  };

  // The limit stays in an x87 register for the whole column. Left a constant, it is loaded
  // from memory for every compare and dropped after it: two x87 operations more per step.
  TExt Limit = P.EscapeLimit;
  HoldInRegister(Limit);

  int Busy = 0;
  for (int Lane = 0; Lane < LaneCount; ++Lane)
    Busy += TakeNextRow(Lane);
  for (int Lane = 0; Busy != 0; Lane = Lane + 1 == LaneCount ? 0 : Lane + 1) {
    if (Rows[Lane] == 0)
      continue;
    const std::int32_t k = AdvanceOrbit<P, TExt>(Zr[Lane], Zi[Lane], K[Lane], Limit);
    if (k == OrbitGoing)
      continue;
    Steps[Rows[Lane]] = k;
    Busy -= !TakeNextRow(Lane);
  }
}
