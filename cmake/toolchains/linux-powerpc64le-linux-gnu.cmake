# Little-endian 64-bit POWER (ppc64el): Debian's g++-powerpc64le-linux-gnu cross compiler, tests
# under qemu-ppc64le-static.
set(JULIASET_CROSS_TRIPLE powerpc64le-linux-gnu)
set(JULIASET_QEMU_ARCH ppc64le)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
