// The escape steps of the whole picture in WebAssembly, timed under node: what a Draw in the page
// computes, without the canvas. In one run, turn about: the pairs of doubles with Dekker's
// products, with the fused multiply-add where this module has it (node
// --experimental-wasm-relaxed-simd, on a processor that fuses), TSoftExtended, and the plain-double
// loop (not exact), the floor the others are measured against. Prints each one's median and
// fastest, and its median as a multiple of the floor's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"
#include "Unit1Constants.h"

namespace {

// A call per column: V8 runs a call to its end in the code it began with, and only later calls
// get the optimised code it makes once the function is hot. (In the page every flush of a Draw
// leaves the handler and enters it again.) Called through a pointer, so that no optimiser
// inlines it into the one long call of main.
template <void (*Kernel)(std::int32_t, std::int32_t (&)[RowCount + 1])>
std::int64_t ColumnSum(std::int32_t c) {
  std::int32_t Steps[RowCount + 1];
  Kernel(c, Steps);
  std::int64_t Sum = 0;
  for (std::int32_t r = 1; r <= RowCount; ++r)
    Sum += Steps[r];
  return Sum;
}

struct TKernel {
  const char* Name;
  std::int64_t (*volatile Column)(std::int32_t);
  bool Here;
  std::vector<double> Milliseconds;
  std::int64_t Check = 0;
};

}  // namespace

// Usage: node [--experimental-wasm-relaxed-simd] juliaset_node_kernel_bench.js [RUNS]
int main(int Argc, char** Argv) {
  const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 9;
  constexpr int Lanes = PairLaneCount;
  constexpr int Groups = PairGroupCount;
  TKernel Kernels[] = {
      {"plain double (the floor, not exact)",
       ColumnSum<ColumnEscapeSteps<DrawParameters, double>>,
       true,
       {}},
      {"pairs, fused multiply-add",
       ColumnSum<PairColumnEscapeStepsWith<DrawParameters, Lanes, Groups,
                                           PairArithmetic::MayFuseMultiplyAdd>>,
       PairArithmetic::FusedProducts(),
       {}},
      {"pairs, Dekker's product",
       ColumnSum<PairColumnEscapeStepsWith<DrawParameters, Lanes, Groups,
                                           PairArithmetic::HasFusedMultiplyAdd>>,
       true,
       {}},
      {"TSoftExtended", ColumnSum<ColumnEscapeSteps<DrawParameters, TSoftExtended>>, true, {}}};
  // One run first, not counted: the engine compiles the kernel again, optimised, once it is hot.
  for (int Run = -1; Run < Runs; ++Run)
    for (TKernel& Kernel : Kernels) {
      if (!Kernel.Here)
        continue;
      const auto Start = std::chrono::steady_clock::now();
      const TExtendedPrecision Precision;
      std::int64_t Sum = 0;
      for (std::int32_t c = 1; c <= ColumnCount; ++c)
        Sum += Kernel.Column(c);
      const std::chrono::duration<double, std::milli> Took =
          std::chrono::steady_clock::now() - Start;
      if (Run >= 0) {
        Kernel.Milliseconds.push_back(Took.count());
        Kernel.Check = Sum;
      }
    }
  std::printf("kernel, whole picture, %d runs (Draw computes with %s%s)\n", Runs,
              ArithmeticName<DrawArithmetic>(), PairArithmetic::FusedProducts() ? ", fused" : "");
  double Floor = 0;
  for (TKernel& Kernel : Kernels) {
    if (!Kernel.Here) {
      std::printf("  %-36s not in this module, or not fused by this engine\n", Kernel.Name);
      continue;
    }
    std::sort(Kernel.Milliseconds.begin(), Kernel.Milliseconds.end());
    const double Median = Kernel.Milliseconds[Kernel.Milliseconds.size() / 2];
    if (Floor == 0)
      Floor = Median;
    std::printf("  %-36s median %6.1f ms, fastest %6.1f ms, %.2f x the floor (sum of steps %lld)\n",
                Kernel.Name, Median, Kernel.Milliseconds.front(), Median / Floor,
                static_cast<long long>(Kernel.Check));
  }
  return 0;
}
