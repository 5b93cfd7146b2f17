// Qt's offscreen platform with one screen of a chosen size, for GUI tests whose window must
// (or must not) fit: the platform's own default screen is smaller than the main window's
// stored place and size.
#pragma once

#include <cstdio>
#include <string>

namespace OffscreenScreen {

// The QT_QPA_PLATFORM value. The screen's description is an unnamed temporary file, open
// (and so readable by its /proc name) for as long as the process runs.
inline std::string Platform(int Width, int Height) {
  std::FILE* File = std::tmpfile();
  if (File == nullptr)
    return "offscreen";
  std::fprintf(File,
               "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": %d, "
               "\"height\": %d, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
               Width, Height);
  std::fflush(File);
  return "offscreen:configfile=/proc/self/fd/" + std::to_string(fileno(File));
}

}  // namespace OffscreenScreen
