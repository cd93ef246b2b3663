# The launcher in front of velmora-app: tunables, arguments, a missing app.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.launcher COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/launcher.sh
  $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/launcher-check)
set_tests_properties(velmora.launcher PROPERTIES PASS_REGULAR_EXPRESSION "^launcher passes everything on\n$")
