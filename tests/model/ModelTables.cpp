/*
 * Parses the two text tables into vectors and serves them to the tests. Each table is read on the
 * first call that needs it and then kept in a function-local static; the picture is built from the
 * escape steps through EscapeStep. A line or total that fails a check throws, and as a throwing
 * initializer leaves its static unset, the next call reads the text again.
 */
#include "ModelTables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ModelPicture.h"

namespace ModelTables {

namespace {

// "%a" output such as -0x1.b1d1837e9e505p+0, read exactly without relying on the C library's
// strtod (msvcrt's knows no hex floats).
double ParseHexFloat(const std::string& Text) {
  std::size_t i = 0;
  const bool Negative = Text[i] == '-';
  if (Negative || Text[i] == '+')
    ++i;
  if (Text.compare(i, 2, "0x") != 0)
    throw std::runtime_error("not a hex float: " + Text);
  i += 2;
  std::uint64_t Significand = 0;
  int FractionDigits = 0;
  bool InFraction = false;
  for (; i < Text.size() && Text[i] != 'p'; ++i) {
    if (Text[i] == '.') {
      InFraction = true;
      continue;
    }
    // Base 16 takes digits of either case; std::stoi throws std::invalid_argument on a character
    // that is no hex digit.
    const int Digit = std::stoi(std::string(1, Text[i]), nullptr, 16);
    Significand = Significand * 16 + static_cast<std::uint64_t>(Digit);
    // Each digit after the point scales the result down by 2^4. For 0x1.8p+1, Significand is 24
    // with one fraction digit, giving 24 * 2^(1 - 4) = 3.
    FractionDigits += InFraction;
  }
  if (i == Text.size())
    throw std::runtime_error("not a hex float: " + Text);
  const int Exponent = std::stoi(Text.substr(i + 1));
  // At most 53 significant bits: the conversion and the scaling are exact.
  const double Value = std::ldexp(static_cast<double>(Significand), Exponent - 4 * FractionDigits);
  return Negative ? -Value : Value;
}

// Lines "c <index> <hex float>" and "r <index> <hex float>", after a comment line.
TCoordinates ReadCoordinates() {
  TCoordinates Table{std::vector<double>(ColumnCount + 1), std::vector<double>(RowCount + 1)};
  std::istringstream In(TableText("TMODELCOORDINATES"));
  std::string Line;
  int Read = 0;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#')
      continue;
    char Kind = 0;
    int Index = 0;
    char Value[64] = {};
    if (std::sscanf(Line.c_str(), "%c %d %63s", &Kind, &Index, Value) != 3)
      throw std::runtime_error("bad coordinate line: " + Line);
    // A kind other than 'c' selects RowImag for the moment; the check below rejects all but 'r'
    // before anything is stored.
    std::vector<double>& Into = Kind == 'c' ? Table.ColumnReal : Table.RowImag;
    if ((Kind != 'c' && Kind != 'r') || Index < 1 || Index >= static_cast<int>(Into.size()))
      throw std::runtime_error("bad coordinate line: " + Line);
    Into[Index] = ParseHexFloat(Value);
    ++Read;
  }
  if (Read != ColumnCount + RowCount)
    throw std::runtime_error("the coordinate table has " + std::to_string(Read) + " values");
  return Table;
}

// Lines "r <row> <step>[*<count>]...", the steps of columns 1..630 in order.
std::vector<int> ReadEscapeSteps() {
  std::vector<int> Steps(ColumnCount * RowCount, -1);
  std::istringstream In(TableText("TMODELESCAPESTEPS"));
  std::string Line;
  int Rows = 0;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#')
      continue;
    std::istringstream Fields(Line);
    std::string Tag, Run;
    int Row = 0;
    Fields >> Tag >> Row;
    if (Tag != "r" || Row < 1 || Row > RowCount)
      throw std::runtime_error("bad escape line: " + Line.substr(0, 40));
    int Column = 1;
    while (Fields >> Run) {
      const auto Star = Run.find('*');
      // Without a star, Star is npos and substr takes the whole field: "7" is step 7 for one
      // column, "2*3" step 2 for three.
      const int Step = std::stoi(Run.substr(0, Star));
      const int Count = Star == std::string::npos ? 1 : std::stoi(Run.substr(Star + 1));
      // Tested before the writes, so an overlong run does not spill into the next row: at column
      // 629 a count of 3 would end at 631.
      if (Column + Count - 1 > ColumnCount)
        throw std::runtime_error("row " + std::to_string(Row) + " is too long");
      for (int i = 0; i < Count; ++i, ++Column)
        Steps[(Row - 1) * ColumnCount + (Column - 1)] = Step;
    }
    // Column is one past the last one filled, so a complete row leaves it at 631.
    if (Column != ColumnCount + 1)
      throw std::runtime_error("row " + std::to_string(Row) + " is too short");
    ++Rows;
  }
  if (Rows != RowCount)
    throw std::runtime_error("the escape table has " + std::to_string(Rows) + " rows");
  return Steps;
}

}  // namespace

const TCoordinates& Coordinates() {
  static const TCoordinates Table = ReadCoordinates();
  return Table;
}

int EscapeStep(int c, int r) {
  static const std::vector<int> Steps = ReadEscapeSteps();
  return Steps.at((r - 1) * ColumnCount + (c - 1));
}

const std::vector<std::uint32_t>& Picture() {
  static const std::vector<std::uint32_t> Pixels = ModelPicture::FromSteps(EscapeStep);
  return Pixels;
}

}  // namespace ModelTables
