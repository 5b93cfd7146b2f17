// Files embedded into the executable at build time as a table (see cmake/ResourceTable.cmake),
// for back ends whose platform has no resources of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct TEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// Ends with an entry whose Name is null. Weak, so that a program that embeds nothing links
// without a table: then its address is null.
extern const TEmbeddedResource EmbeddedResources[] __attribute__((weak));

// The bytes of the embedded file Name, if the program has one.
std::optional<std::string_view> FindEmbeddedResource(std::string_view Name);
