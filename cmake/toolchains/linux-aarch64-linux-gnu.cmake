# 64-bit ARM (arm64): Debian's g++-aarch64-linux-gnu cross compiler, tests under qemu-
# aarch64-static.
set(JULIASET_CROSS_TRIPLE aarch64-linux-gnu)
set(JULIASET_QEMU_ARCH aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
