# End-to-end checks of velmora text search and replace (the search row's controller on a file).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.text.searchReplaceSession
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/text-search.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/text-search ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/search_cats.txt)
set_tests_properties(velmora.text.searchReplaceSession PROPERTIES PASS_REGULAR_EXPRESSION "text search session passed")
