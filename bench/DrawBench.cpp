// How long one whole Draw takes, onto the drawing area's canvas (offscreen platform).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Unit1.h"

namespace {

void BM_Draw(benchmark::State& State) {
  if (Form1 == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
  }
  for (auto _ : State)
    Form1->Button1Click(Form1->Button1);
  benchmark::DoNotOptimize(Form1->PaintBox1->Canvas->GetPixel(1, 1));
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
