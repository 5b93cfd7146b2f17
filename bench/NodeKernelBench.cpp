// The escape steps of the whole picture in WebAssembly, timed under node: what a Draw in the page
// computes, without the canvas. Prints the median and the fastest of the runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"
#include "Unit1Constants.h"

namespace {

// A call per column: V8 runs a call to its end in the code it began with, and only later calls
// get the optimised code it makes once the function is hot. (In the page every flush of a Draw
// leaves the handler and enters it again.) Called through a pointer, so that no optimiser
// inlines it into the one long call of main.
template <class TArithmetic>
std::int64_t ColumnSum(std::int32_t c) {
  std::int32_t Steps[RowCount + 1];
  ColumnEscapeSteps<DrawParameters, TArithmetic>(c, Steps);
  std::int64_t Sum = 0;
  for (std::int32_t r = 1; r <= RowCount; ++r)
    Sum += Steps[r];
  return Sum;
}

std::int64_t (*volatile Column)(std::int32_t) = ColumnSum<DrawArithmetic>;

}  // namespace

// Usage: node juliaset_node_kernel_bench.js [RUNS] [soft]; soft times TSoftExtended in place of
// what Draw computes with.
int main(int Argc, char** Argv) {
  const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 9;
  const bool Soft = Argc > 2 && std::string(Argv[2]) == "soft";
  if (Soft)
    Column = ColumnSum<TSoftExtended>;
  std::vector<double> Milliseconds;
  std::int64_t Check = 0;
  // One run first, not counted: the engine compiles the kernel again, optimised, once it is hot.
  for (int Run = -1; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    const TExtendedPrecision Precision;
    std::int64_t Sum = 0;
    for (std::int32_t c = 1; c <= ColumnCount; ++c)
      Sum += Column(c);
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    if (Run >= 0) {
      Milliseconds.push_back(Took.count());
      Check = Sum;
    }
  }
  std::sort(Milliseconds.begin(), Milliseconds.end());
  std::printf(
      "kernel, whole picture, in %s: median %.1f ms, fastest %.1f ms, %d runs "
      "(sum of steps %lld)\n",
      Soft ? ArithmeticName<TSoftExtended>() : ArithmeticName<DrawArithmetic>(),
      Milliseconds[Milliseconds.size() / 2], Milliseconds.front(), Runs,
      static_cast<long long>(Check));
  return 0;
}
