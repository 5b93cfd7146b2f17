// The kernel on x86 in x87 lanes and pair lanes at once (HybridColumnEscapeSteps): the whole
// picture at several mixes, next to BM_Kernel (the x87 alone) in the same run. Built twice, as
// PairKernelBench.cpp is: for the build's processor (BM_HybridKernel, SSE2 and Dekker's
// product) and for AVX2 with the fused multiply-add (BM_HybridKernelFma).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ExtendedPrecision.h"
#include "HybridColumnEscapeSteps.h"
#include "Unit1Constants.h"

#if !defined(JULIASET_HYBRID_BENCH_NAME)
#define JULIASET_HYBRID_BENCH_NAME BM_HybridKernel
#endif

namespace {

// This file's own parameters, so that each build keeps its own instantiations of the kernel.
constexpr TPictureParameters BenchParameters = DrawParameters;

template <int X87Lanes, int PairLanes, int PairGroups, int X87Turns>
void JULIASET_HYBRID_BENCH_NAME(benchmark::State& State) {
#if defined(__FMA__)
  if (!__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2")) {
    State.SkipWithError("this processor has no FMA and AVX2");
    return;
  }
#endif
  const TExtendedPrecision Precision;
  for (auto _ : State) {
    std::int32_t Steps[RowCount + 1];
    for (std::int32_t c = 1; c <= ColumnCount; ++c) {
      HybridColumnEscapeSteps<BenchParameters, X87Lanes, PairLanes, PairGroups, X87Turns>(c, Steps);
      benchmark::DoNotOptimize(Steps);
    }
  }
}
// X87 lanes, pair lanes a vector, pair vectors, x87 rounds a turn.
#define JULIASET_HYBRID_BENCH(Name, X87Lanes, PairLanes, PairGroups, X87Turns) \
  BENCHMARK_TEMPLATE(Name, X87Lanes, PairLanes, PairGroups, X87Turns)->Unit(benchmark::kMillisecond)
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 1, 1, 4);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 2, 1, 2);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 2, 1, 4);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 2, 1, 6);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 4, 1, 4);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 5, 4, 2, 4);
JULIASET_HYBRID_BENCH(JULIASET_HYBRID_BENCH_NAME, 4, 4, 2, 2);

}  // namespace
