# 64-bit RISC-V (riscv64): Debian's g++-riscv64-linux-gnu cross compiler, tests under qemu-
# riscv64-static.
set(JULIASET_CROSS_TRIPLE riscv64-linux-gnu)
set(JULIASET_QEMU_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
