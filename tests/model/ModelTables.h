// The independent model's tables, made on Linux with MPFR, for every test but the model's own:
// the grid takes MPFR seconds, the tables are proven current once per build, and every platform
// can read them. The stored coordinates (TMODELCOORDINATES) and the escape steps
// (TMODELESCAPESTEPS).
// Nothing here is computed by the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PictureGrid.h"

namespace ModelTables {

// The text of the table Name. The Windows and web tests embed the tables as resources
// (ModelTableResources.cpp), the others read the files in tests/data
// (ModelTableFiles.cpp): a test links one of the two.
std::string TableText(const char* Name);

inline constexpr int ColumnCount = 630;
inline constexpr int RowCount = 460;
using PictureGrid::PixelIndex;
using PictureGrid::White;

// Indexed 1..630 and 1..460; index 0 is unused.
struct TCoordinates {
  std::vector<double> ColumnReal;
  std::vector<double> RowImag;
};
const TCoordinates& Coordinates();

// The step at which sample (c, r) escapes, 0 if never: c in 1..630, r in 1..460.
int EscapeStep(int c, int r);

// The finished drawing area as 0x00BBGGRR, row-major: white where nothing is plotted, pure
// blue by the ramp (ModelPicture::BlueOfStep) where the sample plotted there escaped at step k.
const std::vector<std::uint32_t>& Picture();

}  // namespace ModelTables
