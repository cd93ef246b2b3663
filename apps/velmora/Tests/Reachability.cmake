# End-to-end checks of the app's internet watch: the host chosen with
# $VELMORA_REACHABILITY_HOST is the one probed (the local port the checks
# use answers "unreachable", logged while the run waits), and a malformed
# choice stops the command with one line before the app starts.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(reachability_home ${CMAKE_CURRENT_BINARY_DIR}/reachability-home)
set(reachability_steps ${CMAKE_CURRENT_BINARY_DIR}/reachability-wait.steps)
file(WRITE ${reachability_steps} "wait 1\n")
add_test(NAME velmora.reachability.closedPortIsOffline COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
         "-DARGS=--home;${reachability_home};--verbose;run;${reachability_steps}" -DSTATUS=0
         "-DMATCH=Jemand hat das Internet kaputt gemacht!" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
add_test(NAME velmora.reachability.malformedHostRefused COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
         "-DARGS=--home;${reachability_home};launch" -DSTATUS=failure
         "-DMATCH=^velmora: VELMORA_REACHABILITY_HOST: expected HOST:PORT, not \"example.com\"\n$"
         -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
set_tests_properties(velmora.reachability.closedPortIsOffline PROPERTIES
  RESOURCE_LOCK velmora-reachability-home ENVIRONMENT "VELMORA_REACHABILITY_HOST=127.0.0.1:9")
set_tests_properties(velmora.reachability.malformedHostRefused PROPERTIES
  RESOURCE_LOCK velmora-reachability-home ENVIRONMENT "VELMORA_REACHABILITY_HOST=example.com")
