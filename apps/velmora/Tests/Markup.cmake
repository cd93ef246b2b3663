# End-to-end checks of velmora markup: reading, writing and HTML of the styled-text markup.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(MARKUP_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(MARKUP_HOME --home ${CMAKE_CURRENT_BINARY_DIR}/home)
add_test(NAME velmora.markupReadPrintsRuns COMMAND velmora ${MARKUP_HOME} markup read ${MARKUP_DATA}/styled_sample.md)
set_tests_properties(velmora.markupReadPrintsRuns PROPERTIES PASS_REGULAR_EXPRESSION
  "\"location\": 6,[^}]*\"length\": 5,[^}]*\"bold\": true")
# read, then write what it printed: the same markup comes back.
add_test(NAME velmora.markupWriteGivesBackTheMarkup COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup read ${MARKUP_DATA}/styled_sample.md > ${CMAKE_CURRENT_BINARY_DIR}/styled_sample.json && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup write ${CMAKE_CURRENT_BINARY_DIR}/styled_sample.json | cmp - ${MARKUP_DATA}/styled_sample.md")
add_test(NAME velmora.markupHtmlPrintsThePage COMMAND velmora ${MARKUP_HOME} markup html ${MARKUP_DATA}/styled_sample.md --title Sample --inline-tabs)
set_tests_properties(velmora.markupHtmlPrintsThePage PROPERTIES PASS_REGULAR_EXPRESSION
  "<title>Sample</title>.*<strong>world</strong>.*<h1>Title</h1>.*<pre style=")
add_test(NAME velmora.markupWriteRejectsMalformedJson COMMAND velmora ${MARKUP_HOME} markup write ${MARKUP_DATA}/truncated.json)
set_tests_properties(velmora.markupWriteRejectsMalformedJson PROPERTIES WILL_FAIL TRUE)
add_test(NAME velmora.markupReadRejectsMissingFile COMMAND velmora ${MARKUP_HOME} markup read ${MARKUP_DATA}/no_such_file.md)
set_tests_properties(velmora.markupReadRejectsMissingFile PROPERTIES WILL_FAIL TRUE)
# Bad runs are refused with the one-line error: wrong types, out-of-range values,
# and run edges between the halves of a surrogate pair (which would split the character).
foreach(case IN ITEMS "split_pair|inside a character" "heading_too_large|heading. must be 0 to 3"
                      "highlight_number|highlight. must be a string" "script_number|script. must be a string")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 match)
  add_test(NAME velmora.markupWriteRefuses.${name} COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
           "-DARGS=--home;${CMAKE_CURRENT_BINARY_DIR}/home;markup;write;${MARKUP_DATA}/markup_${name}.json"
           -DSTATUS=failure "-DMATCH=^velmora: invalid styled text JSON: [^\n]*${match}[^\n]*\n$" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
endforeach()
