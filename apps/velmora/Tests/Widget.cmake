# End-to-end check of the Home-screen widget and its Intents extension over
# the app group written by the app (see Tests/widget-session.sh).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.widget.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/widget-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/widget-session)
set_tests_properties(velmora.widget.session PROPERTIES PASS_REGULAR_EXPRESSION "widget session passed")
