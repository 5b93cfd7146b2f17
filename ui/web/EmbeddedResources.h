// Files embedded into the executable at build time (see cmake/EmbedResources.cmake).
#pragma once

#include <cstddef>

struct TEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// Ends with an entry whose Name is null. Weak, so that a program that embeds nothing links
// without a table: then its address is null.
extern const TEmbeddedResource EmbeddedResources[] __attribute__((weak));
