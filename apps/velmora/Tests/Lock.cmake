# End-to-end checks of velmora lock: status, set-pin, verify, remove and the
# locked launch on one home, then a search for the PINs in every output and file.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING). Each session
# starts velmora some twenty times (about 35 s in a debug build), so its limit
# leaves room for a loaded machine; sanitizer builds multiply it.
add_test(NAME velmora.lock.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lock-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lock-session)
set_tests_properties(velmora.lock.session PROPERTIES PASS_REGULAR_EXPRESSION "lock session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)
# A guesser with one PIN per run, and the lock screen in front of launch and run.
add_test(NAME velmora.lock.guard
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lock-guard-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lock-guard-session)
set_tests_properties(velmora.lock.guard PROPERTIES PASS_REGULAR_EXPRESSION "lock guard session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)
# Every command that opens, shows, changes or discards anything, refused while
# the app is locked; after each the app is still locked and nothing changed.
add_test(NAME velmora.lock.commands
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lock-commands-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lock-commands-session)
set_tests_properties(velmora.lock.commands PROPERTIES PASS_REGULAR_EXPRESSION "lock commands session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 400)
