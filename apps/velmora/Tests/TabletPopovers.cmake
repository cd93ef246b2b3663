# The root's popovers on a tablet (velmora run --device tablet) against a
# phone: the settings and the share menu laid out at the popover's size (no
# Done, no Cancel there), and Save As from the share menu closing the popover
# and binding the page to the saved file.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.tablet.popoverLayout
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/tablet-popover-layout.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/tablet-popover-layout-home)
set_tests_properties(velmora.tablet.popoverLayout PROPERTIES PASS_REGULAR_EXPRESSION "tablet popover layout session passed"
  ENVIRONMENT "VELMORA_LOG=0")
add_test(NAME velmora.tablet.shareSaveAs
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/tablet-share-save-as.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/tablet-share-save-as-home)
set_tests_properties(velmora.tablet.shareSaveAs PROPERTIES PASS_REGULAR_EXPRESSION "tablet share save-as session passed"
  ENVIRONMENT "VELMORA_LOG=0")
