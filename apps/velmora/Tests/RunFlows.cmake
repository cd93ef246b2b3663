# End-to-end sessions of flows started on the app's screens and finished
# there: the magic panel's quick share answered, the folder browser's
# favourite stars, the settings screen's table, a plain UTF-8 book of one
# chapter from both exports, and the open panel's hidden files hidden by
# velmora browse as well. Each on a fresh home of its own.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
foreach(session quick-share favourite-star settings-table browse-hidden)
  add_test(NAME velmora.run.${session}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${session}-session.sh $<TARGET_FILE:velmora>
            ${CMAKE_CURRENT_BINARY_DIR}/run-${session}-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
  string(REPLACE "-" " " passed "${session}")
  set_tests_properties(velmora.run.${session} PROPERTIES PASS_REGULAR_EXPRESSION "${passed} session passed")
endforeach()
add_test(NAME velmora.epub.byteOrderMarkOfOneChapter
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/epub-byte-order-mark.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/epub-bom-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.epub.byteOrderMarkOfOneChapter PROPERTIES PASS_REGULAR_EXPRESSION "epub byte-order mark session passed")
