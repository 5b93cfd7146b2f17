// The kernel in pairs of doubles, which processors without the x87 run: the whole picture at
// each vector width and number of groups. This file is built twice into juliaset_bench: for the
// build's own processor (BM_PairKernel: on x86-64 SSE2's two lanes and Dekker's product), and on
// x86-64 for AVX2 with the fused multiply-add (BM_PairKernelFma, skipped where the processor
// has neither).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "PairColumnEscapeSteps.h"
#include "Unit1Constants.h"

#if !defined(JULIASET_PAIR_BENCH_NAME)
#define JULIASET_PAIR_BENCH_NAME BM_PairKernel
#endif

namespace {

// The parameters of this file alone: the kernel's instantiations are then its own, and the
// linker cannot take those of the other build (another instruction set) for both.
constexpr TPictureParameters BenchParameters = DrawParameters;

template <int Lanes, int Groups>
void JULIASET_PAIR_BENCH_NAME(benchmark::State& State) {
#if defined(__FMA__)
  if (!__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2")) {
    State.SkipWithError("this processor has no FMA and AVX2");
    return;
  }
#endif
  for (auto _ : State) {
    std::int32_t Steps[RowCount + 1];
    for (std::int32_t c = 1; c <= ColumnCount; ++c) {
      PairColumnEscapeSteps<BenchParameters, Lanes, Groups>(c, Steps);
      benchmark::DoNotOptimize(Steps);
    }
  }
}
// Through a macro of its own, so that the benchmark's name is expanded before it is registered.
#define JULIASET_PAIR_BENCH(Name, Lanes, Groups) \
  BENCHMARK_TEMPLATE(Name, Lanes, Groups)->Unit(benchmark::kMillisecond)
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 1, 2);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 2, 1);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 2, 2);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 2, 3);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 4, 1);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 4, 2);
JULIASET_PAIR_BENCH(JULIASET_PAIR_BENCH_NAME, 4, 3);

}  // namespace
