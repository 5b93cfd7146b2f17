// What screen readers are told about the main window, in the same words on every back end.
#pragma once

#include <string>
#include <string_view>

namespace AccessibleText {

// The drawing area's name: what it shows, and until the first drawing that it is empty.
inline constexpr std::string_view Picture = "The Julia set of z² − 0.885";
inline constexpr std::string_view EmptySuffix = ", empty";

inline std::string PictureName(bool HasPicture) {
  std::string Name(Picture);
  if (!HasPicture)
    Name += EmptySuffix;
  return Name;
}

// Said, politely, once what a press of a button started has finished: "Draw finished.".
inline std::string Finished(std::string_view Caption) {
  return std::string(Caption) + " finished.";
}

}  // namespace AccessibleText
