# Every test is registered through a function below (juliaset_add_test,
# juliaset_add_test_program, juliaset_discover_tests), with its labels, so that a stage of
# scripts/test (or a developer) chooses tests by what they are, not by their names:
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
#
# Every test has a timeout, so that a test that never ends fails, named, instead of holding up
# the run: the one given, or its tier's. A native test takes seconds, so a minute is plenty and
# a hang shows within about one; the sanitizers slow a program several times; Wine starts,
# node and the browsers, and above all qemu, take longer; an end-to-end test runs Draws one
# after another on a real X server.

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

set(JULIASET_TEST_TIMEOUT 60)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(JULIASET_TEST_TIMEOUT 180)
endif()
set(JULIASET_WINE_TEST_TIMEOUT 300)
set(JULIASET_WEB_TEST_TIMEOUT 300)
set(JULIASET_CROSS_TEST_TIMEOUT 600)
set(JULIASET_E2E_TEST_TIMEOUT 600)

# The programs a test runs, for the build presets that build only the programs of some labels'
# tests (juliaset_<label>_tests, made by juliaset_add_label_targets): its command if that is a
# target, and the targets of the $<TARGET_FILE:...> among its arguments.
set(JULIASET_PROGRAM_LABELS sanitize soft)
function(juliaset_note_test_programs Command Labels)
  set(Programs "")
  list(GET Command 0 First)
  if(TARGET ${First})
    list(APPEND Programs ${First})
  endif()
  foreach(Argument IN LISTS Command)
    if(Argument MATCHES "\\$<TARGET_FILE:([^>]+)>")
      list(APPEND Programs ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(Label IN LISTS JULIASET_PROGRAM_LABELS)
    if(Programs AND Label IN_LIST Labels)
      set_property(GLOBAL APPEND PROPERTY JULIASET_${Label}_TEST_PROGRAMS ${Programs})
    endif()
  endforeach()
endfunction()

# juliaset_add_label_targets(): juliaset_tests, every test program and the program; and
# juliaset_<label>_tests, the programs of the tests labelled <label> (sanitize, soft), which
# the build presets of the trees that run only those build.
function(juliaset_add_label_targets)
  get_property(Programs GLOBAL PROPERTY JULIASET_TEST_PROGRAMS)
  if(TARGET juliaset)
    list(APPEND Programs juliaset)
  endif()
  add_custom_target(juliaset_tests)
  if(Programs)
    add_dependencies(juliaset_tests ${Programs})
  endif()
  foreach(Label IN LISTS JULIASET_PROGRAM_LABELS)
    get_property(Programs GLOBAL PROPERTY JULIASET_${Label}_TEST_PROGRAMS)
    add_custom_target(juliaset_${Label}_tests)
    if(Programs)
      list(REMOVE_DUPLICATES Programs)
      add_dependencies(juliaset_${Label}_tests ${Programs})
    endif()
  endforeach()
endfunction()

# The timeout of a test, into ${Out}: the one given, else the longest of its labels' tiers'.
function(juliaset_test_timeout Out Given)
  if(Given)
    set(${Out} ${Given} PARENT_SCOPE)
    return()
  endif()
  set(Timeout ${JULIASET_TEST_TIMEOUT})
  foreach(Tier IN ITEMS wine web cross e2e)
    string(TOUPPER ${Tier} TIER)
    if(Tier IN_LIST ARGN AND JULIASET_${TIER}_TEST_TIMEOUT GREATER Timeout)
      set(Timeout ${JULIASET_${TIER}_TEST_TIMEOUT})
    endif()
  endforeach()
  set(${Out} ${Timeout} PARENT_SCOPE)
endfunction()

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
#                   [WORKING_DIRECTORY <dir>] [TIMEOUT <seconds>])
# add_test with labels and a timeout (its tier's if none is given); further properties with
# set_tests_properties.
function(juliaset_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 Arg "" "NAME;WORKING_DIRECTORY;TIMEOUT" "LABELS;COMMAND")
  if(NOT Arg_NAME OR NOT Arg_COMMAND OR Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_add_test(NAME <name> LABELS <label>... COMMAND ...)")
  endif()
  if(NOT Arg_NAME MATCHES "^[a-z0-9_]+$")
    message(FATAL_ERROR "test name '${Arg_NAME}': lowercase_with_underscores")
  endif()
  juliaset_test_labels(Labels "test ${Arg_NAME}" ${Arg_LABELS})
  juliaset_test_timeout(Arg_TIMEOUT "${Arg_TIMEOUT}" ${Labels})
  if(Arg_WORKING_DIRECTORY)
    add_test(NAME ${Arg_NAME} COMMAND ${Arg_COMMAND} WORKING_DIRECTORY ${Arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${Arg_NAME} COMMAND ${Arg_COMMAND})
  endif()
  set_tests_properties(${Arg_NAME} PROPERTIES LABELS "${Labels}" TIMEOUT ${Arg_TIMEOUT})
  juliaset_note_test_programs("${Arg_COMMAND}" "${Labels}")
endfunction()

# juliaset_add_test_shards(NAME <name> SHARDS <n> LABELS <label>... COMMAND <command> [<arg>...]
#                          [TIMEOUT <seconds>] [ENVIRONMENT <var=value>...])
# A GoogleTest program as n tests <name>_shard_0 ... that each run their share of its cases
# (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so that they can run side by side.
function(juliaset_add_test_shards)
  cmake_parse_arguments(PARSE_ARGV 0 Arg "" "NAME;SHARDS;TIMEOUT" "LABELS;COMMAND;ENVIRONMENT")
  if(NOT Arg_SHARDS OR Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_add_test_shards(NAME ... SHARDS <n> LABELS ... COMMAND ...)")
  endif()
  set(Timeout "")
  if(Arg_TIMEOUT)
    set(Timeout TIMEOUT ${Arg_TIMEOUT})
  endif()
  math(EXPR Last "${Arg_SHARDS} - 1")
  foreach(Shard RANGE ${Last})
    set(Environment ${Arg_ENVIRONMENT} GTEST_TOTAL_SHARDS=${Arg_SHARDS} GTEST_SHARD_INDEX=${Shard})
    juliaset_add_test(NAME ${Arg_NAME}_shard_${Shard} LABELS ${Arg_LABELS} ${Timeout}
                      COMMAND ${Arg_COMMAND})
    set_tests_properties(${Arg_NAME}_shard_${Shard} PROPERTIES ENVIRONMENT "${Environment}")
  endforeach()
endfunction()

# juliaset_discover_tests(<target> LABELS <label>... [TIMEOUT <seconds>]
#                         [TEST_PREFIX <prefix>] [TEST_SUFFIX <suffix>]
#                         [PROPERTIES <property> <value>...])
# Lists a test program's tests once it is built, as gtest_discover_tests does, with more time
# than its 5 s: listing computes nothing, but a sanitized Qt program may take long to start on
# a busy two-core machine, and a listing cut off fails the build. Each test gets the labels,
# the timeout (its tier's if none is given) and the properties.
function(juliaset_discover_tests Target)
  cmake_parse_arguments(PARSE_ARGV 1 Arg "" "TIMEOUT;TEST_PREFIX;TEST_SUFFIX" "LABELS;PROPERTIES")
  if(Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_discover_tests(${Target}): unexpected '${Arg_UNPARSED_ARGUMENTS}'")
  endif()
  juliaset_test_labels(Labels "tests of ${Target}" ${Arg_LABELS})
  juliaset_test_timeout(Arg_TIMEOUT "${Arg_TIMEOUT}" ${Labels})
  # gtest_discover_tests passes its PROPERTIES on one value at a time, which would split a list
  # of labels: a file of this directory's, read by ctest after the listing, sets them. A
  # program not built has one test in their place, which fails: it carries the labels and the
  # timeout too, so that a stage that forgot to build it fails rather than leaving its tests out.
  set(Marks "LABELS [==[${Labels}]==] TIMEOUT ${Arg_TIMEOUT}")
  set(Properties "${Marks}")
  set(Pairs ${Arg_PROPERTIES})
  while(Pairs)
    list(POP_FRONT Pairs Name Value)
    string(APPEND Properties " ${Name} [==[${Value}]==]")
  endwhile()
  set(Options "")
  foreach(Option IN ITEMS TEST_PREFIX TEST_SUFFIX)
    if(Arg_${Option})
      list(APPEND Options ${Option} ${Arg_${Option}})
    endif()
  endforeach()
  juliaset_note_test_programs(${Target} "${Labels}")
  set(TestList juliaset_tests_of_${Target})
  gtest_discover_tests(${Target} DISCOVERY_TIMEOUT 60 TEST_LIST ${TestList} ${Options})
  set(LabelFile ${CMAKE_CURRENT_BINARY_DIR}/${Target}_labels.cmake)
  file(WRITE ${LabelFile} "\
if(NOT DEFINED ${TestList})
  set_tests_properties(${Target}_NOT_BUILT PROPERTIES ${Marks})
elseif(${TestList})
  set_tests_properties(\${${TestList}} PROPERTIES ${Properties})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${LabelFile})
endfunction()

# juliaset_add_test_program(<target> SOURCES <file>... [LIBRARIES <library>...]
#                           [FORMS | PROGRAM_RESOURCES] [RESOURCES <name> <file>...]
#                           [LABELS <label>... [TIMEOUT <seconds>]
#                            [TEST_PREFIX <prefix>] [TEST_SUFFIX <suffix>]
#                            [PROPERTIES <property> <value>...]])
# A test program: built from its sources, linked with its libraries (GoogleTest's among them),
# with the resources named, the forms every back end embeds (FORMS), or all the program's own
# resources (PROGRAM_RESOURCES); with LABELS, each of its GoogleTest cases is a test. Without
# LABELS the caller registers the tests that run it.
function(juliaset_add_test_program Target)
  cmake_parse_arguments(PARSE_ARGV 1 Arg "FORMS;PROGRAM_RESOURCES"
                        "TIMEOUT;TEST_PREFIX;TEST_SUFFIX"
                        "SOURCES;LIBRARIES;RESOURCES;LABELS;PROPERTIES")
  if(NOT Arg_SOURCES OR Arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "juliaset_add_test_program(${Target} SOURCES ...): "
                        "unexpected '${Arg_UNPARSED_ARGUMENTS}'")
  endif()
  add_executable(${Target} ${Arg_SOURCES})
  target_link_libraries(${Target} PRIVATE ${Arg_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY JULIASET_TEST_PROGRAMS ${Target})
  if(Arg_PROGRAM_RESOURCES)
    juliaset_add_program_resources(${Target} ${Arg_RESOURCES})
  elseif(Arg_FORMS OR Arg_RESOURCES)
    set(Forms "")
    if(Arg_FORMS)
      set(Forms ${JULIASET_FORMS})
    endif()
    juliaset_add_resources(${Target} ${Forms} ${Arg_RESOURCES})
  endif()
  if(NOT Arg_LABELS)
    return()
  endif()
  set(Options "")
  foreach(Option IN ITEMS TIMEOUT TEST_PREFIX TEST_SUFFIX)
    if(Arg_${Option})
      list(APPEND Options ${Option} ${Arg_${Option}})
    endif()
  endforeach()
  if(Arg_PROPERTIES)
    list(APPEND Options PROPERTIES ${Arg_PROPERTIES})
  endif()
  juliaset_discover_tests(${Target} LABELS ${Arg_LABELS} ${Options})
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
