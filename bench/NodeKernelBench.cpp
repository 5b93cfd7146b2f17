// The escape steps of the whole picture in WebAssembly, timed under node: what a Draw in the page
// computes, without the canvas. Prints the median and the fastest of the runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"
#include "Unit1Constants.h"

int main(int Argc, char** Argv) {
  const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 9;
  std::vector<double> Milliseconds;
  std::int64_t Check = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    const TExtendedPrecision Precision;
    for (std::int32_t c = 1; c <= ColumnCount; ++c) {
      std::int32_t Steps[RowCount + 1];
      ColumnEscapeSteps(c, Steps);
      for (std::int32_t r = 1; r <= RowCount; ++r)
        Check += Steps[r];
    }
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    Milliseconds.push_back(Took.count());
  }
  std::sort(Milliseconds.begin(), Milliseconds.end());
  std::printf(
      "kernel, whole picture, %s arithmetic: median %.1f ms, fastest %.1f ms, %d runs "
      "(sum of steps %lld)\n",
      ExtendedIsSoft ? "software" : "x87", Milliseconds[Milliseconds.size() / 2],
      Milliseconds.front(), Runs, static_cast<long long>(Check / Runs));
  return 0;
}
