// How long one whole Draw takes, onto the drawing area's canvas (offscreen platform), and what
// it is made of: the kernel alone, at several lane counts and in the software arithmetic, next
// to reference points that the program never uses.
//
// Compare figures of one run; the processor's clock drifts between runs. For the ratios:
//   juliaset_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                  --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "Application.h"
#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"
#include "SoftExtended.h"
#include "Unit1.h"

namespace {

// The main window, shown on the offscreen platform, made on first use.
TForm1& Window() {
  if (Form1 == nullptr) {
    Application->Initialize();
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
  }
  return *Form1;
}

void BM_Draw(benchmark::State& State) {
  TForm1& Form = Window();
  for (auto _ : State)
    Form.Button1Click(Form.Button1);
  benchmark::DoNotOptimize(Form.PaintBox1->Canvas->GetPixel(1, 1));
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

// Every escape step of the picture as Draw computes them, without the canvas.
template <class TExt, int LaneCount>
void KernelPicture(benchmark::State& State) {
  const TExtendedPrecision Precision;
  for (auto _ : State) {
    std::int32_t Steps[RowCount + 1];
    for (std::int32_t c = 1; c <= ColumnCount; ++c) {
      ColumnEscapeSteps<DrawParameters, TExt, LaneCount>(c, Steps);
      benchmark::DoNotOptimize(Steps);
    }
  }
}

// The kernel as Draw runs it.
void BM_Kernel(benchmark::State& State) {
  KernelPicture<Extended, LaneCountFor<Extended>>(State);
}
BENCHMARK(BM_Kernel)->Unit(benchmark::kMillisecond);

// The same at other lane counts: what LaneCountFor is chosen from.
template <int LaneCount>
void BM_KernelLanes(benchmark::State& State) {
  KernelPicture<Extended, LaneCount>(State);
}
BENCHMARK_TEMPLATE(BM_KernelLanes, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KernelLanes, 8)->Unit(benchmark::kMillisecond);

// The kernel in the software arithmetic, which a target without the x87 format runs.
template <int LaneCount>
void BM_SoftKernel(benchmark::State& State) {
  KernelPicture<TSoftExtended, LaneCount>(State);
}
BENCHMARK_TEMPLATE(BM_SoftKernel, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SoftKernel, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SoftKernel, 4)->Unit(benchmark::kMillisecond);

// Reference points, not the program: Draw's loop translated directly, one sample after the
// other, with every intermediate in TReal. Plot is handed each escaped sample.
template <class TReal, class TPlot>
void ReferenceLoop(TPlot&& Plot) {
  for (std::int32_t c = 1; c <= ColumnCount; ++c) {
    const double cr = static_cast<double>(RealMin + (TReal(RealMax) - RealMin) * c / ColumnCount);
    for (std::int32_t r = 1; r <= RowCount; ++r) {
      const double ci = static_cast<double>(ImagMin + (TReal(ImagMax) - ImagMin) * r / RowCount);
      double zr = cr;
      double zi = ci;
      for (std::int32_t k = 1; k <= MaxIterations; ++k) {
        const double NewZr = static_cast<double>(TReal(zr) * zr - TReal(zi) * zi - ParamReal);
        const double NewZi = static_cast<double>(TReal(zr) * 2.0 * zi - ParamImag);
        zr = NewZr;
        zi = NewZi;
        const TReal m = TReal(zr) * zr + TReal(zi) * zi;
        if (m > EscapeLimit) {
          Plot(c, r, k);
          break;
        }
      }
    }
  }
}

// The whole Draw, onto the same canvas as BM_Draw.
template <class TReal>
void ReferenceDraw(benchmark::State& State) {
  TCanvas* Canvas = Window().PaintBox1->Canvas;
  const TExtendedPrecision Precision;
  for (auto _ : State) {
    Canvas->Clear();
    ReferenceLoop<TReal>([Canvas](std::int32_t c, std::int32_t r, std::int32_t k) {
      Canvas->SetPixel(c, r, EscapeColor(k));
    });
  }
  benchmark::DoNotOptimize(Canvas->GetPixel(1, 1));
}

// The loop alone, next to BM_Kernel: the escape steps are kept instead of plotted.
template <class TReal>
void ReferenceKernel(benchmark::State& State) {
  const TExtendedPrecision Precision;
  for (auto _ : State) {
    static std::int32_t Steps[ColumnCount + 1][RowCount + 1];
    ReferenceLoop<TReal>([](std::int32_t c, std::int32_t r, std::int32_t k) { Steps[c][r] = k; });
    benchmark::DoNotOptimize(Steps);
  }
}

void BM_ReferenceDrawLongDouble(benchmark::State& State) {
  ReferenceDraw<long double>(State);
}
BENCHMARK(BM_ReferenceDrawLongDouble)->Unit(benchmark::kMillisecond);

void BM_ReferenceDrawPlainDouble(benchmark::State& State) {
  ReferenceDraw<double>(State);
}
BENCHMARK(BM_ReferenceDrawPlainDouble)->Unit(benchmark::kMillisecond);

void BM_ReferenceKernelLongDouble(benchmark::State& State) {
  ReferenceKernel<long double>(State);
}
BENCHMARK(BM_ReferenceKernelLongDouble)->Unit(benchmark::kMillisecond);

void BM_ReferenceKernelPlainDouble(benchmark::State& State) {
  ReferenceKernel<double>(State);
}
BENCHMARK(BM_ReferenceKernelPlainDouble)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const TApplicationModule ApplicationModule;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
