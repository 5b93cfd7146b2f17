// Writes the model's escape steps of the whole grid as text, for the tests other than the
// model's own, which read it instead of computing the grid again. One line per row r = 1..460:
//   r <row> <step>[*<count>] ...
// giving the steps of columns 1..630 in order, a run of equal steps written once with its
// length. Step 0: the sample never escapes.
#include <cstdio>

#include "JuliaModel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const auto& Steps = JuliaModel::CachedEscapeSteps();
  std::FILE* Out = std::fopen(argv[1], "w");
  if (!Out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(Out, "# juliaset escape steps: r <row> then <step>[*<count>] for columns 1..%d\n",
               JuliaModel::ColumnCount);
  for (int r = 1; r <= JuliaModel::RowCount; ++r) {
    std::fprintf(Out, "r %d", r);
    for (int c = 1; c <= JuliaModel::ColumnCount;) {
      const int Step = Steps[JuliaModel::StepIndex(c, r)];
      int Count = 1;
      while (c + Count <= JuliaModel::ColumnCount &&
             Steps[JuliaModel::StepIndex(c + Count, r)] == Step)
        ++Count;
      if (Count == 1)
        std::fprintf(Out, " %d", Step);
      else
        std::fprintf(Out, " %d*%d", Step, Count);
      c += Count;
    }
    std::fprintf(Out, "\n");
  }
  if (std::fclose(Out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
