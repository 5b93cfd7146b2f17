// What a picture shows part-way through a Draw. Draw clears the area to white and plots column
// by column from the left, each column from the top; so a capture taken meanwhile shows the
// finished picture in some columns on the left, at most one column next to them from the top
// down to some row, and white everywhere after that.
#pragma once

#include <cstdint>
#include <string>

#include "PictureGrid.h"

struct TDrawnPrefix {
  // Pixels in plot order (columns from the left, each from the top) that show the finished
  // picture before the first that does not: Width * Height for the finished picture itself.
  long Pixels = 0;
  // The columns shown whole, and the rows shown of the next one.
  int Columns = 0;
  int Rows = 0;
  // What breaks the rule above, or an empty string.
  std::string Violation;
};

// Shown(x, y) and Final(x, y) give the colours of a Width x Height picture, as 0x00BBGGRR.
template <class TShownAt, class TFinalAt>
TDrawnPrefix DrawnPrefix(int Width, int Height, TShownAt Shown, TFinalAt Final,
                         std::uint32_t White = PictureGrid::White) {
  TDrawnPrefix Prefix;
  const auto Done = [&](int X, int Y) { return Shown(X, Y) == Final(X, Y); };
  for (; Prefix.Columns < Width; ++Prefix.Columns) {
    Prefix.Rows = 0;
    while (Prefix.Rows < Height && Done(Prefix.Columns, Prefix.Rows))
      ++Prefix.Rows;
    if (Prefix.Rows < Height)
      break;
  }
  if (Prefix.Columns == Width) {
    Prefix.Rows = 0;
    Prefix.Pixels = static_cast<long>(Width) * Height;
    return Prefix;
  }
  const int Column = Prefix.Columns, Row = Prefix.Rows;
  Prefix.Pixels = static_cast<long>(Column) * Height + Row;
  using PictureGrid::Hex;
  for (int Y = Row; Y < Height; ++Y)
    if (Shown(Column, Y) != White) {
      Prefix.Violation = "column " + std::to_string(Column) + " is drawn down to row " +
                         std::to_string(Row) + " but pixel (" + std::to_string(Column) + ", " +
                         std::to_string(Y) + ") below that is " + Hex(Shown(Column, Y)) +
                         ", neither the final colour " + Hex(Final(Column, Y)) + " nor white";
      return Prefix;
    }
  for (int X = Column + 1; X < Width; ++X)
    for (int Y = 0; Y < Height; ++Y)
      if (Shown(X, Y) != White) {
        Prefix.Violation = "columns 0 to " + std::to_string(Column - 1) + " are drawn, column " +
                           std::to_string(Column) + " down to row " + std::to_string(Row) +
                           ", yet pixel (" + std::to_string(X) + ", " + std::to_string(Y) +
                           ") further right is " + Hex(Shown(X, Y)) + " instead of white";
        return Prefix;
      }
  return Prefix;
}
