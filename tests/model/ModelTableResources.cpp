/*
 * Looks a table up among the embedded resources and returns its text as a string.
 */
#include <stdexcept>
#include <string>

#include "Backend.h"
#include "ModelTables.h"

std::string ModelTables::TableText(const char* Name) {
  const auto Data = Backend::FindResourceData(Name);
  if (!Data)
    throw std::runtime_error(std::string("the test has no resource ") + Name);
  return std::string(*Data);
}
