// Files embedded into the executable at build time (see cmake/EmbedResources.cmake).
#pragma once

#include <cstddef>

struct TEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// Ends with an entry whose Name is null.
extern const TEmbeddedResource EmbeddedResources[];
