// The Draw arithmetic of the Windows build against the independent model's tables, run under
// Wine. Windows may start a process with the x87 precision control at 53 bits; the render's
// guard must give the same coordinates and steps from there as from anywhere, and hand the
// control back as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "ColumnEscapeSteps.h"
#include "EscapeStep.h"
#include "ExtendedPrecision.h"
#include "KnownSamples.h"
#include "ModelTables.h"
#include "Unit1Constants.h"
#include "X87Control.h"

namespace {

// Read before main, before any test could change it.
const std::uint16_t StartControlWord = X87::ControlWord();

std::string Hex(std::uint16_t Word) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "0x%04x", Word);
  return Text;
}

struct TStoredCoordinates {
  double ColumnReal[ColumnCount + 1] = {};
  double RowImag[RowCount + 1] = {};
};

// Every coordinate the render stores, computed as Button1Click does, with or without its guard.
TStoredCoordinates StoredCoordinates(bool Guarded) {
  std::optional<TExtendedPrecision> Precision;
  if (Guarded)
    Precision.emplace();
  TStoredCoordinates Stored;
  for (int c = 1; c <= ColumnCount; ++c)
    Stored.ColumnReal[c] = GridToPlane(c, RealMin, RealMax, ColumnCount);
  for (int r = 1; r <= RowCount; ++r)
    Stored.RowImag[r] = GridToPlane(r, ImagMin, ImagMax, RowCount);
  return Stored;
}

// Reports the first few differences from the model's table.
int CoordinateDifferences(const TStoredCoordinates& Stored, bool Report) {
  const auto& Model = ModelTables::Coordinates();
  int Differences = 0;
  for (int c = 1; c <= ColumnCount; ++c)
    if (Stored.ColumnReal[c] != Model.ColumnReal[c] && ++Differences <= 5 && Report)
      ADD_FAILURE() << "column " << c << ": " << Stored.ColumnReal[c] << " vs model "
                    << Model.ColumnReal[c];
  for (int r = 1; r <= RowCount; ++r)
    if (Stored.RowImag[r] != Model.RowImag[r] && ++Differences <= 5 && Report)
      ADD_FAILURE() << "row " << r << ": " << Stored.RowImag[r] << " vs model " << Model.RowImag[r];
  return Differences;
}

struct TStartingPrecision {
  const char* Name;
  std::optional<std::uint16_t> Bits;  // nothing: as the process started
};

const TStartingPrecision StartingPrecisions[] = {
    {"as the process started", std::nullopt},
    {"53 bits", X87::Precision53},
    {"64 bits", X87::Precision64},
    {"24 bits", 0x0000},
};

TEST(Win32Kernel, ReportsThePrecisionTheProcessStartedWith) {
  RecordProperty("StartControlWord", Hex(StartControlWord));
  std::printf("x87 control word at process start: %s (precision bits %s)\n",
              Hex(StartControlWord).c_str(), Hex(StartControlWord & X87::PrecisionMask).c_str());
  // The tests below must begin from it, or "as the process started" would mean nothing.
  EXPECT_EQ(X87::ControlWord(), StartControlWord);
}

TEST(Win32Kernel, StoredCoordinatesEqualTheModelFromAnyStartingPrecision) {
  for (const TStartingPrecision& Start : StartingPrecisions) {
    SCOPED_TRACE(Start.Name);
    const X87::TRestore Restore;
    if (Start.Bits)
      X87::SetPrecision(*Start.Bits);
    const std::uint16_t Before = X87::ControlWord();
    EXPECT_EQ(CoordinateDifferences(StoredCoordinates(true), true), 0);
    EXPECT_EQ(X87::ControlWord(), Before) << "the guard must put back what it found";
  }
}

// Proves the comparison above can fail: the same code without its guard, at 53 bits, rounds
// its intermediates to double and misses the model.
TEST(Win32Kernel, WithoutTheGuardA53BitStartGivesOtherCoordinates) {
  const X87::TRestore Restore;
  X87::SetPrecision(X87::Precision53);
  const int Differences = CoordinateDifferences(StoredCoordinates(false), false);
  std::printf("unguarded at 53 bits: %d of %d coordinates differ from the model\n", Differences,
              ColumnCount + RowCount);
  EXPECT_GT(Differences, 100);
}

TEST(Win32Kernel, EveryEscapeStepEqualsTheModelFromA53BitStart) {
  const X87::TRestore Restore;
  X87::SetPrecision(X87::Precision53);
  const TExtendedPrecision Precision;
  int Mismatches = 0;
  for (int c = 1; c <= ColumnCount; ++c) {
    const double cr = GridToPlane(c, RealMin, RealMax, ColumnCount);
    for (int r = 1; r <= RowCount; ++r) {
      const int Step = EscapeStep<DrawParameters>(cr, GridToPlane(r, ImagMin, ImagMax, RowCount));
      if (Step != ModelTables::EscapeStep(c, r) && ++Mismatches <= 10)
        ADD_FAILURE() << "sample (" << c << ", " << r << "): " << Step << " vs model "
                      << ModelTables::EscapeStep(c, r);
    }
  }
  EXPECT_EQ(Mismatches, 0);
}

// The facts about the picture that hold whatever computes it, read from the model's table:
// they keep the table itself honest.
TEST(Win32Kernel, TheModelTableShowsTheKnownSamples) {
  for (const TKnownSample& Sample : KnownSamples())
    EXPECT_EQ(ModelTables::EscapeStep(Sample.Column, Sample.Row), Sample.Step)
        << "sample (" << Sample.Column << ", " << Sample.Row << ")";
  EXPECT_EQ(ModelTables::Coordinates().ColumnReal[315], 0.0);
  EXPECT_EQ(ModelTables::Coordinates().RowImag[230], 0.0);
  EXPECT_EQ(ModelTables::Coordinates().ColumnReal[630], 1.7);
  EXPECT_EQ(ModelTables::Coordinates().RowImag[460], 1.7);
}

}  // namespace
