// Writes the model's grid coordinates as hex floats, one per line, so that any implementation can
// be compared with them without MPFR.
#include <cstdio>

#include "JuliaModel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::FILE* Out = std::fopen(argv[1], "w");
  if (!Out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(Out,
               "# juliaset grid coordinates: c <column> <real part>, r <row> <imaginary part>\n");
  for (int c = 1; c <= JuliaModel::ColumnCount; ++c)
    std::fprintf(Out, "c %d %a\n", c, JuliaModel::ColumnReal(c));
  for (int r = 1; r <= JuliaModel::RowCount; ++r)
    std::fprintf(Out, "r %d %a\n", r, JuliaModel::RowImag(r));
  if (std::fclose(Out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
