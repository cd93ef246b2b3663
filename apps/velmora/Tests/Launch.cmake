# End-to-end checks of The host itself: help, version, unknown commands, launch.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.help COMMAND velmora --help)
add_test(NAME velmora.version COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home --version)
set_tests_properties(velmora.version PROPERTIES PASS_REGULAR_EXPRESSION "^velmora ${PROJECT_VERSION}")
add_test(NAME velmora.unknownCommandFails COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home frobnicate)
set_tests_properties(velmora.unknownCommandFails PROPERTIES WILL_FAIL TRUE)
add_test(NAME velmora.launchCreatesHome COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home launch --folders)
set_tests_properties(velmora.launchCreatesHome PROPERTIES PASS_REGULAR_EXPRESSION "documents: .*/home/Documents")
