# End-to-end checks of where log records go: an error is its one line on
# stderr; the library's record of it lands in the log file, where `log` reads
# it; --verbose prints records on stderr again.
set(log_home ${CMAKE_CURRENT_BINARY_DIR}/log-home)
set(log_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${log_home}"
  "oneLine|velmora --home ${log_home} storage rm nothing.txt"
  "file|velmora --home ${log_home} log"
  "since|velmora --home ${log_home} log --since 60")
velmora_session(log ${log_steps})
set_tests_properties(velmora.log.oneLine PROPERTIES WILL_FAIL TRUE)
# No time-stamped record before the error line.
set_tests_properties(velmora.log.oneLine PROPERTIES FAIL_REGULAR_EXPRESSION "velmora\\[[0-9]+:")
set_tests_properties(velmora.log.file velmora.log.since PROPERTIES
  PASS_REGULAR_EXPRESSION "^[0-9-]+ [0-9:.]+ velmora\\[[0-9]+:[0-9]+\\] \\[Dockra\\]\\[Local\\] Failed to delete file")
add_test(NAME velmora.log.verboseRecord COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
  "-DARGS=--home;${log_home};--verbose;storage;rm;nothing.txt" -DSTATUS=failure
  "-DMATCH=velmora\\[[0-9]+:[0-9]+\\] \\[Dockra\\]" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
set_tests_properties(velmora.log.verboseRecord PROPERTIES DEPENDS velmora.log.since RESOURCE_LOCK velmora-log-home)
