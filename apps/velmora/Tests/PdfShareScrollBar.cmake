# End-to-end sessions of a text page's PDF shared by mail, message and open
# in (by the share commands and in app runs that answer the composer), and
# of a finger on a long preview page's scroll bar. Each on a fresh home of
# its own.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
foreach(session pdf-share scrollbar)
  add_test(NAME velmora.run.${session}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${session}-session.sh $<TARGET_FILE:velmora>
            ${CMAKE_CURRENT_BINARY_DIR}/run-${session}-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share)
  string(REPLACE "-" " " passed "${session}")
  set_tests_properties(velmora.run.${session} PROPERTIES PASS_REGULAR_EXPRESSION "${passed} session passed")
endforeach()
