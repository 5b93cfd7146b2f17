# Shared by the Linux cross toolchain files; they set JULIASET_CROSS_TRIPLE,
# JULIASET_QEMU_ARCH and CMAKE_SYSTEM_PROCESSOR first. Debian's g++-<triple> cross compilers
# keep the target's C library in /usr/<triple>; ctest runs the test programs under
# qemu-user-static with that folder as their root for the dynamic loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${JULIASET_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${JULIASET_CROSS_TRIPLE}-g++)

# JULIASET_SYSROOT: a folder of the target's own packages (Qt and what it needs), unpacked
# beside the cross compiler's C library; scripts/arm64-sysroot makes one for arm64.
set(JULIASET_SYSROOT "" CACHE PATH "Unpacked target packages (Qt) for the cross build")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES JULIASET_SYSROOT)
set(CMAKE_FIND_ROOT_PATH /usr/${JULIASET_CROSS_TRIPLE} ${JULIASET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(JULIASET_QEMU qemu-${JULIASET_QEMU_ARCH}-static)
if(JULIASET_SYSROOT)
  # The sysroot's libraries name their own dependencies, which the linker looks up there. At
  # run time the sysroot is the emulator's root: it has the target's own C library as well.
  foreach(dir usr/lib/${JULIASET_CROSS_TRIPLE} lib/${JULIASET_CROSS_TRIPLE})
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${JULIASET_SYSROOT}/${dir}")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${JULIASET_SYSROOT}/${dir}")
  endforeach()
  # qemu takes opened paths from the sysroot first, but not those only tested for existence:
  # Qt would not see its plugin folder there.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env QT_PLUGIN_PATH=${JULIASET_SYSROOT}/usr/lib/${JULIASET_CROSS_TRIPLE}/qt6/plugins
      ${JULIASET_QEMU} -L ${JULIASET_SYSROOT})
  # Qt's tools (moc, rcc, uic) are the build machine's.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JULIASET_QEMU} -L /usr/${JULIASET_CROSS_TRIPLE})
endif()
