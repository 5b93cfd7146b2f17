# Every test is registered through one of the two functions below, with its labels, so that a
# stage of scripts/test (or a developer) chooses tests by what they are, not by their names:
#   unit      the kernel, the model, the component layer, files checked on their own
#   gui       a window of the program's in a test process (offscreen Qt, Wine, the page in a browser)
#   e2e       the built program as a user starts it, on a private X server
#   wine      runs under Wine
#   cross     runs under qemu, built for another processor
#   web       runs under node or in a headless browser
#   package   what an installer or a package puts on a machine
#   sanitize  runs in the sanitizer build
#   soft      runs in the build with the software extended type
# The build's platform label (wine, web, cross) is added to every test of a Windows, web or
# cross build, so that the same registration serves the native and the other builds.
#
# Names: a GoogleTest case keeps its Suite.Case; every other test is lowercase_with_underscores.

set(JULIASET_TEST_LABELS unit gui e2e wine cross web package sanitize soft)

if(JULIASET_BACKEND STREQUAL "win32")
  set(JULIASET_PLATFORM_LABEL wine)
elseif(JULIASET_BACKEND STREQUAL "web")
  set(JULIASET_PLATFORM_LABEL web)
elseif(CMAKE_CROSSCOMPILING)
  set(JULIASET_PLATFORM_LABEL cross)
else()
  set(JULIASET_PLATFORM_LABEL "")
endif()

# The labels given, checked, with the build's platform label; into ${Out}.
function(juliaset_test_labels Out What)
  if(NOT ARGN)
    message(FATAL_ERROR "${What}: no LABELS (one or more of ${JULIASET_TEST_LABELS})")
  endif()
  set(Kinds "")
  foreach(Label IN LISTS ARGN)
    if(NOT Label IN_LIST JULIASET_TEST_LABELS)
      message(FATAL_ERROR "${What}: label '${Label}' is not one of ${JULIASET_TEST_LABELS}")
    endif()
    if(Label MATCHES "^(unit|gui|e2e)$")
      list(APPEND Kinds ${Label})
    endif()
  endforeach()
  # The sanitizer stage runs its unit and GUI tests beside other stages, and its end-to-end
  # ones alone: it tells them apart by these labels.
  list(LENGTH Kinds KindCount)
  if("sanitize" IN_LIST ARGN AND NOT KindCount EQUAL 1)
    message(FATAL_ERROR "${What}: a test labelled sanitize is one of unit, gui or e2e")
  endif()
  set(Labels ${ARGN} ${JULIASET_PLATFORM_LABEL})
  list(REMOVE_DUPLICATES Labels)
  set(${Out} "${Labels}" PARENT_SCOPE)
endfunction()

# juliaset_add_test(NAME <name> LABELS <label>... COMMAND <command> [<arg>...]
#                   [WORKING_DIRECTORY <dir>])
# add_test with labels; further properties with set_tests_properties.
function(juliaset_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 Arg "" "NAME;WORKING_DIRECTORY" "LABELS;COMMAND")
  if(NOT Arg_NAME OR NOT Arg_COMMAND OR Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_add_test(NAME <name> LABELS <label>... COMMAND ...)")
  endif()
  if(NOT Arg_NAME MATCHES "^[a-z0-9_]+$")
    message(FATAL_ERROR "test name '${Arg_NAME}': lowercase_with_underscores")
  endif()
  juliaset_test_labels(Labels "test ${Arg_NAME}" ${Arg_LABELS})
  if(Arg_WORKING_DIRECTORY)
    add_test(NAME ${Arg_NAME} COMMAND ${Arg_COMMAND} WORKING_DIRECTORY ${Arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${Arg_NAME} COMMAND ${Arg_COMMAND})
  endif()
  set_tests_properties(${Arg_NAME} PROPERTIES LABELS "${Labels}")
endfunction()

# juliaset_add_test_shards(NAME <name> SHARDS <n> LABELS <label>... COMMAND <command> [<arg>...]
#                          TIMEOUT <seconds> [ENVIRONMENT <var=value>...])
# A GoogleTest program as n tests <name>_shard_0 ... that each run their share of its cases
# (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so that they can run side by side.
function(juliaset_add_test_shards)
  cmake_parse_arguments(PARSE_ARGV 0 Arg "" "NAME;SHARDS;TIMEOUT" "LABELS;COMMAND;ENVIRONMENT")
  if(NOT Arg_SHARDS OR NOT Arg_TIMEOUT OR Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_add_test_shards(NAME ... SHARDS <n> LABELS ... COMMAND ... TIMEOUT <s>)")
  endif()
  math(EXPR Last "${Arg_SHARDS} - 1")
  foreach(Shard RANGE ${Last})
    set(Environment ${Arg_ENVIRONMENT} GTEST_TOTAL_SHARDS=${Arg_SHARDS} GTEST_SHARD_INDEX=${Shard})
    juliaset_add_test(NAME ${Arg_NAME}_shard_${Shard} LABELS ${Arg_LABELS} COMMAND ${Arg_COMMAND})
    set_tests_properties(${Arg_NAME}_shard_${Shard} PROPERTIES TIMEOUT ${Arg_TIMEOUT}
                         ENVIRONMENT "${Environment}")
  endforeach()
endfunction()

# juliaset_discover_tests(<target> LABELS <label>... [<gtest_discover_tests options>...])
# Lists a test program's tests once it is built, as gtest_discover_tests does, with more time
# than its 5 s: listing computes nothing, but a sanitized Qt program may take long to start on
# a busy two-core machine, and a listing cut off fails the build.
function(juliaset_discover_tests Target)
  # LABELS runs up to the next keyword (labels are lowercase, keywords uppercase).
  set(Labels "")
  set(Options "")
  set(InLabels FALSE)
  foreach(Arg IN LISTS ARGN)
    if(Arg STREQUAL "LABELS")
      set(InLabels TRUE)
    elseif(InLabels AND NOT Arg MATCHES "^[A-Z_]+$")
      list(APPEND Labels ${Arg})
    else()
      set(InLabels FALSE)
      list(APPEND Options ${Arg})
    endif()
  endforeach()
  juliaset_test_labels(Labels "tests of ${Target}" ${Labels})
  # gtest_discover_tests passes its PROPERTIES on one value at a time, which would split a list
  # of labels: a file of this directory's, read by ctest after the listing, labels them. A
  # program not built has one test in their place, which fails: it carries the labels too, so
  # that a stage that forgot to build it fails rather than leaving its tests out.
  set(TestList juliaset_tests_of_${Target})
  gtest_discover_tests(${Target} DISCOVERY_TIMEOUT 60 TEST_LIST ${TestList} ${Options})
  set(LabelFile ${CMAKE_CURRENT_BINARY_DIR}/${Target}_labels.cmake)
  file(WRITE ${LabelFile} "\
if(NOT DEFINED ${TestList})
  set_tests_properties(${Target}_NOT_BUILT PROPERTIES LABELS \"${Labels}\")
elseif(${TestList})
  set_tests_properties(\${${TestList}} PROPERTIES LABELS \"${Labels}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${LabelFile})
endfunction()

# A test whose tool is missing is off, said in one line, so that a kernel change can be built
# and tested on a machine without, say, valgrind; JULIASET_REQUIRE_TOOLS makes that line an
# error.

# juliaset_tests_off(<why> <what is off>)
function(juliaset_tests_off Why What)
  if(JULIASET_REQUIRE_TOOLS)
    message(FATAL_ERROR "${Why}, so ${What} would be off (JULIASET_REQUIRE_TOOLS is on)")
  endif()
  message(STATUS "Tests off, ${Why}: ${What}")
endfunction()

# juliaset_find_test_tool(<var> <program> <Debian package> <what is off without it>)
# find_program, and the line above when it finds nothing.
function(juliaset_find_test_tool Var Program Package What)
  find_program(${Var} ${Program})
  if(NOT ${Var})
    juliaset_tests_off("no ${Program} (Debian: ${Package})" "${What}")
  endif()
endfunction()
