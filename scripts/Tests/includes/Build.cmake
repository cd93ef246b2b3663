# Configures and builds the fixture tree in BINARY for one FIXTURE_CASE:
#   cmake -DVELMORA_ROOT=… -DBINARY=… -DFIXTURE_CASE=… -P Build.cmake
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${BINARY} -G Ninja
    -DVELMORA_ROOT=${VELMORA_ROOT} -DFIXTURE_CASE=${FIXTURE_CASE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building failed")
endif()
