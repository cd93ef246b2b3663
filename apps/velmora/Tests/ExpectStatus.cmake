# Runs PROGRAM --home HOME_DIR ARGUMENTS and fails unless it exits with STATUS.
execute_process(COMMAND ${PROGRAM} --home ${HOME_DIR} ${ARGUMENTS} RESULT_VARIABLE result)
if(NOT result EQUAL STATUS)
  message(FATAL_ERROR "exit status ${result}, expected ${STATUS}")
endif()
