// The render constants of the module Unit1, apart from its window so that the kernel can use
// them without the component layer.
#pragma once

#include <cstdint>

constexpr std::int32_t EscapeLimit = 25;
constexpr std::int32_t ColumnCount = 630;
constexpr std::int32_t RowCount = 460;
constexpr std::int32_t MaxIterations = 256;
constexpr double RealMin = -1.7;
constexpr double ImagMin = -1.7;
constexpr double RealMax = 1.7;
constexpr double ImagMax = 1.7;
constexpr double ParamReal = 0.885;
constexpr double ParamImag = 0.0;
