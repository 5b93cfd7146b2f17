# Shared by the MinGW-w64 toolchain files; they set JULIASET_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: its libstdc++ has the whole thread library (std::thread, std::mutex,
# std::call_once), which GCC 12's win32 model lacks; winpthread is linked in statically.
set(CMAKE_C_COMPILER ${JULIASET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JULIASET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${JULIASET_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JULIASET_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file that runs wherever it is copied: libgcc, libstdc++ and winpthread go inside, so
# only the system's own DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release executable carries no symbol table.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# ctest runs the Windows executables through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
