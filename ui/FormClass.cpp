#include "FormClass.h"

std::string TFormClassInfo::ResourceName() const {
  // In ASCII alone: std::toupper follows the locale, and under a Turkish one 'i' would become a
  // dotted capital that no resource is named with.
  std::string Name = ClassName;
  for (char& C : Name)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
  return Name;
}
