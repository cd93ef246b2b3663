# Runs a command, optionally with a file as its standard input, and checks its
# exit status (0, any failure, or one exact number) and that its output
# (stdout and stderr, in the order written) matches one of the expressions:
#   cmake -DCOMMAND=prog -DARGS="a;b" [-DINPUT=file] -DSTATUS=0|failure|N [-DMATCH=regex…] -P CheckCommand.cmake
# CTest ignores a command's exit status once a test has a pass expression, so
# checks that need both run through here. So do checks of a command that must
# fail: CTest's WILL_FAIL would count any failure as the expected one, also
# this checker's own for a key the app showed as its own text.
# A key shown as its own text fails the check whatever its status: the
# localizer's line in the output, or in the record file that
# $VELMORA_MISSING_TEXTS names (a line the command's own redirections hid).
set(input_option)
if(DEFINED INPUT)
  set(input_option INPUT_FILE ${INPUT})
endif()
set(record "$ENV{VELMORA_MISSING_TEXTS}")
set(recorded_before 0)
if(NOT record STREQUAL "" AND NOT record STREQUAL "-" AND EXISTS "${record}")
  file(SIZE "${record}" recorded_before)
endif()
# One variable for both pipes keeps the output in the order it was written.
execute_process(COMMAND ${COMMAND} ${ARGS} ${input_option} OUTPUT_VARIABLE output ERROR_VARIABLE output
                RESULT_VARIABLE status)
if(NOT record STREQUAL "" AND NOT record STREQUAL "-" AND EXISTS "${record}")
  file(READ "${record}" recorded OFFSET ${recorded_before})
  if(NOT output MATCHES "no text for the text key \"" AND recorded MATCHES "no text for the text key \"[^\n]*")
    string(APPEND output "${CMAKE_MATCH_0}\n")
  endif()
endif()
# A sanitizer's report or a death by signal is never the failure a check
# expects: a refused command fails in order, with its own message.
if(output MATCHES "==ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|: runtime error: ")
  message(FATAL_ERROR "a sanitizer reported an error (exit status ${status}):\n${output}")
elseif(output MATCHES "no text for the text key \"[^\n]*")
  # A key shown as its own text (the localizer's line) fails any check, also one that expects a failure.
  message(FATAL_ERROR "${CMAKE_MATCH_0} (exit status ${status}):\n${output}")
elseif(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the command did not exit (${status}):\n${output}")
elseif(STATUS STREQUAL "0" AND NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0:\n${output}")
elseif(STATUS STREQUAL "failure" AND status EQUAL 0)
  message(FATAL_ERROR "exit status 0, expected a failure:\n${output}")
elseif(STATUS MATCHES "^[1-9][0-9]*$" AND NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}:\n${output}")
endif()
if(DEFINED MATCH AND NOT MATCH STREQUAL "")
  set(matched FALSE)
  foreach(expression IN LISTS MATCH)
    if(output MATCHES "${expression}")
      set(matched TRUE)
    endif()
  endforeach()
  if(NOT matched)
    message(FATAL_ERROR "output does not match '${MATCH}':\n${output}")
  endif()
endif()
if(NOT output STREQUAL "")
  message("${output}")
endif()
