# App runs played on a tablet (velmora run --device tablet) against a phone:
# popovers at their buttons, their keys, Save As in the root's popover, the
# toolbar while editing, the quick-controls button and the phone edition's
# notice (tablet-run-session.sh says what it runs).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.app.tabletRun
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/tablet-run-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/tablet-run-home)
set_tests_properties(velmora.app.tabletRun PROPERTIES PASS_REGULAR_EXPRESSION "tablet run session passed" ENVIRONMENT "VELMORA_LOG=0")
# Save As from a scrolled page overview on a tablet: the popover points at the
# page's cell where it is on screen (tablet-overview-save-as.sh).
add_test(NAME velmora.app.tabletOverviewSaveAs
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/tablet-overview-save-as.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/tablet-overview-home)
set_tests_properties(velmora.app.tabletOverviewSaveAs PROPERTIES PASS_REGULAR_EXPRESSION "tablet overview save-as session passed"
  ENVIRONMENT "VELMORA_LOG=0")
