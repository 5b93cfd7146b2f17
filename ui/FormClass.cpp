#include "FormClass.h"

#include <cctype>

std::string TFormClassInfo::ResourceName() const {
  std::string Name = ClassName;
  for (char& C : Name)
    C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Name;
}
