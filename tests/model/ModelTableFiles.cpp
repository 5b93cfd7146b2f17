/*
 * Maps a table name to a text file in the build's table folder and returns its whole contents,
 * throwing std::runtime_error for an unknown name or a file that does not open.
 */
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ModelTables.h"

// JULIASET_MODEL_TABLE_DIR: the folder of the checked-in tables, set by the build.
std::string ModelTables::TableText(const char* Name) {
  const std::string File = std::string(Name) == "TMODELCOORDINATES"   ? "model_coordinates.txt"
                           : std::string(Name) == "TMODELESCAPESTEPS" ? "model_escape_steps.txt"
                                                                      : "";
  if (File.empty())
    throw std::runtime_error(std::string("no model table is called ") + Name);
  const std::string Path = std::string(JULIASET_MODEL_TABLE_DIR) + "/" + File;
  // Binary mode passes the bytes on as stored, without line-end translation.
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + Path);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}
