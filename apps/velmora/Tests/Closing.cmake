# End-to-end checks of closing pages, the closed documents and the crash
# backup (close-session.sh says what it runs).
add_test(NAME velmora.closing.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/close-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/closing-home)
set_tests_properties(velmora.closing.session PROPERTIES PASS_REGULAR_EXPRESSION "closed, asked, rescued")
