// Cost of the software extended type next to the x87 (where long double is the x87): one
// operation over a block of independent operands, and one whole step of the render's orbit.
#include "SoftExtended.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int BlockSize = 1024;

// Operands of the size the render sees: magnitudes up to a few.
std::vector<double> Operands(uint64_t Seed) {
  std::mt19937_64 Rng(Seed);
  std::uniform_real_distribution<double> Uniform(-5.0, 5.0);
  std::vector<double> Result(BlockSize);
  for (double& X : Result)
    X = Uniform(Rng);
  return Result;
}

template <class TExtended>
std::vector<TExtended> Products(uint64_t Seed) {
  const std::vector<double> A = Operands(Seed), B = Operands(Seed + 1);
  std::vector<TExtended> Result;
  for (int I = 0; I < BlockSize; ++I)
    Result.push_back(TExtended(A[I]) * B[I]);  // full 64-bit significands
  return Result;
}

template <class TExtended>
void BM_Multiply(benchmark::State& State) {
  const std::vector<TExtended> A = Products<TExtended>(1), B = Products<TExtended>(3);
  std::vector<TExtended> Out(BlockSize);
  for (auto _ : State) {
    for (int I = 0; I < BlockSize; ++I)
      Out[I] = A[I] * B[I];
    benchmark::DoNotOptimize(Out.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * BlockSize);
}

template <class TExtended>
void BM_Add(benchmark::State& State) {
  const std::vector<TExtended> A = Products<TExtended>(5), B = Products<TExtended>(7);
  std::vector<TExtended> Out(BlockSize);
  for (auto _ : State) {
    for (int I = 0; I < BlockSize; ++I)
      Out[I] = A[I] + B[I];
    benchmark::DoNotOptimize(Out.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * BlockSize);
}

template <class TExtended>
void BM_ToDouble(benchmark::State& State) {
  const std::vector<TExtended> A = Products<TExtended>(9);
  std::vector<double> Out(BlockSize);
  for (auto _ : State) {
    for (int I = 0; I < BlockSize; ++I)
      Out[I] = static_cast<double>(A[I]);
    benchmark::DoNotOptimize(Out.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * BlockSize);
}

// One step of z -> z^2 - 0.885 with the escape test, written as the render writes it; a chain
// of dependent steps, so this is latency, as in the render's inner loop.
template <class TExtended>
void BM_OrbitStep(benchmark::State& State) {
  double Zr = 0.1, Zi = 0.2;
  int Escapes = 0;
  for (auto _ : State) {
    const double NewZr = static_cast<double>(TExtended(Zr) * Zr - TExtended(Zi) * Zi - 0.885);
    const double NewZi = static_cast<double>(TExtended(Zr) * 2.0 * Zi - 0.0);
    Zr = NewZr;
    Zi = NewZi;
    if (TExtended(Zr) * Zr + TExtended(Zi) * Zi > 25) {
      ++Escapes;
      Zr = 0.1;
      Zi = 0.2;
    }
    benchmark::DoNotOptimize(Zr);
  }
  benchmark::DoNotOptimize(Escapes);
}

BENCHMARK_TEMPLATE(BM_Multiply, TSoftExtended);
BENCHMARK_TEMPLATE(BM_Add, TSoftExtended);
BENCHMARK_TEMPLATE(BM_ToDouble, TSoftExtended);
BENCHMARK_TEMPLATE(BM_OrbitStep, TSoftExtended);
#if defined(__i386__) || defined(__x86_64__)
// The x87 for comparison.
BENCHMARK_TEMPLATE(BM_Multiply, long double);
BENCHMARK_TEMPLATE(BM_Add, long double);
BENCHMARK_TEMPLATE(BM_ToDouble, long double);
BENCHMARK_TEMPLATE(BM_OrbitStep, long double);
#endif

}  // namespace
