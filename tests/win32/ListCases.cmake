# cmake -DProgram=<test.exe> -DLauncher=<wine-run> -DOut=<file> -P ListCases.cmake
# Lists a GoogleTest program's cases through the launcher, one Suite.Case a line, into Out.
# The environment (WINEPREFIX and so on) is the caller's.
execute_process(COMMAND ${Launcher} ${Program} --gtest_list_tests
                OUTPUT_VARIABLE Listing ERROR_VARIABLE Errors RESULT_VARIABLE Status TIMEOUT 120)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "listing the cases of ${Program} failed (${Status}):\n${Listing}${Errors}")
endif()
string(REPLACE "\r" "" Listing "${Listing}")
string(REPLACE "\n" ";" Lines "${Listing}")
set(Cases "")
set(Suite "")
foreach(Line IN LISTS Lines)
  # "Suite." starts a suite; "  Case" (with "  # GetParam() = ..." after it) is one of its cases.
  if(Line MATCHES "^([^ #][^ ]*\\.)")
    set(Suite ${CMAKE_MATCH_1})
  elseif(Suite AND Line MATCHES "^  ([^ ]+)")
    string(APPEND Cases "${Suite}${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(Cases STREQUAL "")
  message(FATAL_ERROR "${Program} lists no cases:\n${Listing}${Errors}")
endif()
file(WRITE ${Out} "${Cases}")
