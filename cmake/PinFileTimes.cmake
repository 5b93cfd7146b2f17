# Run by cpack once the files to package are staged: every staged file and folder gets the
# time SOURCE_DATE_EPOCH names, the time of the commit built, instead of that of the build
# or of the checkout. Without SOURCE_DATE_EPOCH the times stay as they are.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  message(FATAL_ERROR "no staging folder to pin the file times in")
endif()
execute_process(COMMAND find . -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                WORKING_DIRECTORY ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
                COMMAND_ERROR_IS_FATAL ANY)
