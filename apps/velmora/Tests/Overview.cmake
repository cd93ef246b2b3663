# End-to-end checks of the page overview and page comparison
# (overview-session.sh says what it runs).
add_test(NAME velmora.overview.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/overview-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/overview-home)
set_tests_properties(velmora.overview.session PROPERTIES PASS_REGULAR_EXPRESSION "overview listed, moved, compared")
