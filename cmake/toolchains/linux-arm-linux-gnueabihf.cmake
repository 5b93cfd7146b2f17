# 32-bit ARM with hardware floating point (armhf): Debian's g++-arm-linux-gnueabihf cross compiler,
# tests under qemu-arm-static.
set(JULIASET_CROSS_TRIPLE arm-linux-gnueabihf)
set(JULIASET_QEMU_ARCH arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
