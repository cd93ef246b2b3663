# The host's commands against the app lock and against hostile names.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# Every command of the host on a locked home: those that stand for the app
# are refused with the lock's line, the others are those `help lock` lists.
add_test(NAME velmora.lock.everyCommand
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/locked-home-commands.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/locked-home-commands)
set_tests_properties(velmora.lock.everyCommand PROPERTIES PASS_REGULAR_EXPRESSION "locked home commands session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 600)
# Every command that lists names, on a home of names that attack a terminal:
# each shows them through the one display filter, one line a name.
add_test(NAME velmora.hostileNames.everyList
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/hostile-names-table-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/hostile-names-table)
set_tests_properties(velmora.hostileNames.everyList PROPERTIES PASS_REGULAR_EXPRESSION "hostile names table session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)
