# App runs played on a tablet (velmora run --device tablet) against a phone:
# popovers at their buttons, their keys, Save As in the root's popover, the
# toolbar while editing, the quick-controls button and the phone edition's
# notice (tablet-run-session.sh says what it runs).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.app.tabletRun
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/tablet-run-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/tablet-run-home)
set_tests_properties(velmora.app.tabletRun PROPERTIES PASS_REGULAR_EXPRESSION "tablet run session passed" ENVIRONMENT "VELMORA_LOG=0")
