# 32-bit Windows (i686) with Debian's MinGW-w64 cross compilers.
set(JULIASET_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
# double variables must really be rounded to double: SSE2 for them, the x87 only where a
# long double intermediate asks for it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
