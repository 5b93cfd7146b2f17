# Big-endian IBM Z (s390x): Debian's g++-s390x-linux-gnu cross compiler, tests under
# qemu-s390x-static.
set(JULIASET_CROSS_TRIPLE s390x-linux-gnu)
set(JULIASET_QEMU_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
