// The escape steps of one column on x86, in x87 lanes and in pair lanes (PairArithmetic.h, SSE2)
// at once: the two are exact alike and their chains of dependent operations are long, so in one
// loop the processor may overlap the pairs' step with the x87's. Each turn advances every x87
// lane X87Turns steps and every pair vector one step; a lane whose orbit ends takes the next row.
// Once the column has no rows left, a freed x87 lane takes over an orbit still in a pair lane
// (its stored values and step count are all it is), so the column does not wait on the pairs.
// It does not pay (docs/speed.md), so only the benchmarks and the pairs' tests run it.
#pragma once

#include <cstdint>

#include "EscapeStep.h"
#include "PairArithmetic.h"
#include "PairColumnEscapeSteps.h"
#include "PictureParameters.h"

template <const TPictureParameters& P, int X87Lanes = 5, int PairLanes = 2, int PairGroups = 1,
          int X87Turns = 1>
void HybridColumnEscapeSteps(std::int32_t c, std::int32_t (&Steps)[P.RowCount + 1]) {
  static_assert(X87Lanes >= 1 && PairGroups >= 1 && X87Turns >= 1);
  constexpr double FarReal = P.RealMin * P.RealMin > P.RealMax * P.RealMax ? P.RealMin : P.RealMax;
  constexpr double FarImag = P.ImagMin * P.ImagMin > P.ImagMax * P.ImagMax ? P.ImagMin : P.ImagMax;
  static_assert(FarReal * FarReal + FarImag * FarImag < P.EscapeLimit * (1 - 0x1p-40),
                "every point of the plane's part starts inside the limit");
  const double cr = GridToPlane<long double>(c, P.RealMin, P.RealMax, P.ColumnCount);
  std::int32_t NextRow = 1;

  // The x87 lanes, as in ColumnEscapeSteps: plain arrays visited in turn.
  double Zr[X87Lanes];
  double Zi[X87Lanes];
  std::int32_t K[X87Lanes];
  std::int32_t Rows[X87Lanes];
  // The pair lanes, as in PairColumnEscapeSteps.
  TPairLanes<P, PairLanes, PairGroups> Pairs;
  int X87Busy = 0;
  int PairBusy = 0;

  // The next row, or else an orbit from a pair lane.
  const auto TakeX87Row = [&](int Lane) {
    if (NextRow <= P.RowCount) {
      Rows[Lane] = NextRow;
      Zr[Lane] = cr;
      Zi[Lane] = GridToPlane<long double>(NextRow, P.ImagMin, P.ImagMax, P.RowCount);
      K[Lane] = 0;
      ++NextRow;
      return true;
    }
    for (int Group = 0; Group < PairGroups; ++Group)
      for (int From = 0; From < PairLanes; ++From)
        if (Pairs.Rows[Group][From] != 0) {
          Rows[Lane] = Pairs.Rows[Group][From];
          Zr[Lane] = Pairs.Zr[Group][From];
          Zi[Lane] = Pairs.Zi[Group][From];
          K[Lane] = static_cast<std::int32_t>(Pairs.K[Group][From]);
          --PairBusy;
          Pairs.TakeNextRow(Group, From, NextRow, cr);
          return true;
        }
    Rows[Lane] = 0;
    return false;
  };

  long double Limit = P.EscapeLimit;
  HoldInRegister(Limit);

  // The x87 lanes take the first rows: the ones left to the pairs at the end go to the x87.
  for (int Lane = 0; Lane < X87Lanes; ++Lane)
    X87Busy += TakeX87Row(Lane);
  for (int Group = 0; Group < PairGroups; ++Group)
    for (int Lane = 0; Lane < PairLanes; ++Lane)
      PairBusy += Pairs.TakeNextRow(Group, Lane, NextRow, cr);

  // One loop that visits the x87 lanes in turn, as ColumnEscapeSteps does (GCC 12 compiles that
  // well), with the pairs' step after every X87Turns rounds of them.
  for (int Lane = 0, Turn = 0; X87Busy + PairBusy != 0;) {
    if (Rows[Lane] != 0) {
      const std::int32_t k = AdvanceOrbit<P, long double>(Zr[Lane], Zi[Lane], K[Lane], Limit);
      if (k != OrbitGoing) {
        Steps[Rows[Lane]] = k;
        X87Busy -= !TakeX87Row(Lane);
      }
    }
    if (++Lane != X87Lanes)
      continue;
    Lane = 0;
    if (++Turn != X87Turns)
      continue;
    Turn = 0;
    if (PairBusy == 0)
      continue;
    // An unsure step is done by the x87, which is exact here.
    AdvancePairGroups<P, long double>(Pairs.Zr, Pairs.Zi, Pairs.K, Pairs.Idle,
                                      [&](int Group, int Lane, std::int32_t Step) {
                                        Steps[Pairs.Rows[Group][Lane]] = Step;
                                        PairBusy -= !Pairs.TakeNextRow(Group, Lane, NextRow, cr);
                                      });
  }
}
