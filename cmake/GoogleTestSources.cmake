# GoogleTest built for the target from the sources that Debian's libgtest-dev ships, for the
# builds whose target has no GoogleTest of its own (Windows, other processors). Defines
# GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
set(JULIASET_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${JULIASET_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not ours to keep warning-free (GCC 12 sees a false -Wrestrict in it at -O3).
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
