// The render constants of the module Unit1, apart from its window so that the kernel's tests
// can use them without the component layer.
#pragma once

#include <cstdint>

#include "PictureParameters.h"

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

// The constants as the kernel takes them: ColumnEscapeSteps<DrawParameters>(...).
inline constexpr TPictureParameters DrawParameters{.EscapeLimit = EscapeLimit,
                                                   .ColumnCount = ColumnCount,
                                                   .RowCount = RowCount,
                                                   .MaxIterations = MaxIterations,
                                                   .RealMin = RealMin,
                                                   .ImagMin = ImagMin,
                                                   .RealMax = RealMax,
                                                   .ImagMax = ImagMax,
                                                   .ParamReal = ParamReal,
                                                   .ParamImag = ParamImag};
