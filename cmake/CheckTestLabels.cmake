# Fails, naming them, if tests of the build tree TREE carry no label: the stages of
# scripts/test choose tests by label, and would silently leave those out.
# Usage: cmake -DCTEST=<ctest> -DTREE=<build tree> -P CheckTestLabels.cmake
execute_process(COMMAND ${CTEST} --test-dir ${TREE} --show-only -LE "."
                OUTPUT_VARIABLE Listing RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${TREE}:\n${Listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" Unlabelled "${Listing}")
if(Unlabelled)
  list(JOIN Unlabelled "\n  " Names)
  message(FATAL_ERROR "tests without a label (register them with juliaset_add_test or "
                      "juliaset_discover_tests):\n  ${Names}")
endif()
message(STATUS "every test of ${TREE} carries a label")
