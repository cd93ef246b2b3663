# Runs a command and compares its standard output byte for byte with a file:
#   cmake -DCOMMAND=prog -DARGS="a;b" -DEXPECTED=file -P CheckOutput.cmake
execute_process(COMMAND ${COMMAND} ${ARGS} OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${output}")
endif()
