/*
 * Finds an embedded file by scanning the table up to its null-named end; the first match wins.
 */
#include "EmbeddedResources.h"

std::optional<std::string_view> FindEmbeddedResource(std::string_view Name) {
  if (EmbeddedResources == nullptr)
    return std::nullopt;
  for (const TEmbeddedResource* R = EmbeddedResources; R->Name != nullptr; ++R)
    if (Name == R->Name)
      return std::string_view(reinterpret_cast<const char*>(R->Data), R->Size);
  return std::nullopt;
}
