# Runs one step of a scripted velmora session and checks it the way its test
# was declared. CTest ignores a command's exit status once a test has a pass
# expression, so a step that printed the right text and then failed would
# pass; the session moves the expression and the expected outcome here, where
# both are checked:
#   cmake -DSTEP=<file> -P SessionStep.cmake
# The step file sets STEP_COMMAND (program and arguments), STEP_EXPECT ("0",
# "failure") and STEP_MATCH (pass expressions, any of which may match; none
# means the exit status alone decides).
include(${STEP})
# One variable for both pipes keeps the output in the order it was written,
# as CTest would have seen it.
execute_process(COMMAND ${STEP_COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(STEP_EXPECT STREQUAL "failure")
  if(status EQUAL 0)
    message(FATAL_ERROR "exit status 0, expected a failure:\n${output}")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0:\n${output}")
endif()
if(STEP_MATCH)
  set(matched FALSE)
  foreach(expression IN LISTS STEP_MATCH)
    if(output MATCHES "${expression}")
      set(matched TRUE)
    endif()
  endforeach()
  if(NOT matched)
    message(FATAL_ERROR "output does not match '${STEP_MATCH}':\n${output}")
  endif()
endif()
if(NOT output STREQUAL "")
  message("${output}")
endif()
