# Runs COMMAND (a "|"-joined list) when OUTPUT is missing or older than one of
# INPUTS ("|"-joined files); otherwise does nothing. For tests that need a file
# a build rule makes on demand: asking the build for it could relink programs
# that other tests are running, so the test makes it with the programs as built.
#   cmake -DOUTPUT=FILE "-DINPUTS=A|B" "-DCOMMAND=PROGRAM|ARG…" -P RunIfStale.cmake
string(REPLACE "|" ";" inputs "${INPUTS}")
string(REPLACE "|" ";" command "${COMMAND}")
set(stale FALSE)
if(NOT EXISTS "${OUTPUT}")
  set(stale TRUE)
else()
  foreach(input IN LISTS inputs)
    if("${input}" IS_NEWER_THAN "${OUTPUT}")
      set(stale TRUE)
    endif()
  endforeach()
endif()
if(NOT stale)
  message(STATUS "${OUTPUT} is current")
  return()
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making ${OUTPUT} failed: ${status}")
endif()
