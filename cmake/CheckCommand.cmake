# Runs a command, optionally with a file as its standard input, and checks its
# exit status (0, any failure, or one exact number) and that its output
# (stdout and stderr) matches:
#   cmake -DCOMMAND=prog -DARGS="a;b" [-DINPUT=file] -DSTATUS=0|failure|N [-DMATCH=regex] -P CheckCommand.cmake
set(input_option)
if(DEFINED INPUT)
  set(input_option INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${COMMAND} ${ARGS} ${input_option} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
set(output "${output}${errors}")
if(STATUS STREQUAL "0" AND NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0:\n${output}")
elseif(STATUS STREQUAL "failure" AND status EQUAL 0)
  message(FATAL_ERROR "exit status 0, expected a failure:\n${output}")
elseif(STATUS MATCHES "^[1-9][0-9]*$" AND NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}:\n${output}")
endif()
if(DEFINED MATCH AND NOT output MATCHES "${MATCH}")
  message(FATAL_ERROR "output does not match '${MATCH}':\n${output}")
endif()
