# GoogleTest built for the target from the sources that Debian's libgtest-dev ships, for the
# builds whose target has no GoogleTest of its own (Windows, the web, other processors). Defines
# GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
set(JULIASET_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${JULIASET_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not ours to keep warning-free (GCC 12 sees a false -Wrestrict in it at -O3).
# Nor to optimise hard: it only runs the tests and reports, and at -O1 it builds in two thirds
# of the time, once in every Windows, web and cross tree.
foreach(Target gtest gtest_main)
  target_compile_options(${Target} PRIVATE -w $<$<NOT:$<CONFIG:Debug>>:-O1>)
endforeach()
