# Regenerates the coordinate table and fails when it differs from the one in the repository.
# Usage: cmake -DGENERATOR=... -DEXPECTED=... -DOUTPUT=... -P CheckModelTable.cmake
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${Status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE Differ)
if(NOT Differ EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} is out of date; regenerate it with: "
                      "${GENERATOR} ${EXPECTED}")
endif()
