# End-to-end checks of velmora html: the HTML import and writer of styled text.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(HTML_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(HTML_HOME --home ${CMAKE_CURRENT_BINARY_DIR}/home)
add_test(NAME velmora.htmlReadPrintsRuns COMMAND velmora ${HTML_HOME} html read ${HTML_DATA}/html_sample.html)
set_tests_properties(velmora.htmlReadPrintsRuns PROPERTIES PASS_REGULAR_EXPRESSION
  "\"text\": \"Heading\\\\nPlain bold and a note, x2.\\\\n\\\\t•\\\\tfirst[^\"]*\".*\"size\": 24\\.0,[^}]*\"bold\": true.*\"color\": \"#336699\".*\"headIndent\": 36\\.0")
# read, write what it printed, read the page again: the same runs come back.
add_test(NAME velmora.htmlWriteReadsBackTheSameRuns COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home html read ${HTML_DATA}/html_sample.html > ${CMAKE_CURRENT_BINARY_DIR}/html_sample.json && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home html write ${CMAKE_CURRENT_BINARY_DIR}/html_sample.json > ${CMAKE_CURRENT_BINARY_DIR}/html_sample_written.html && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home html read ${CMAKE_CURRENT_BINARY_DIR}/html_sample_written.html | cmp - ${CMAKE_CURRENT_BINARY_DIR}/html_sample.json")
add_test(NAME velmora.htmlWritePrintsThePage COMMAND velmora ${HTML_HOME} html write ${HTML_DATA}/styled_runs.json)
set_tests_properties(velmora.htmlWritePrintsThePage PROPERTIES PASS_REGULAR_EXPRESSION
  "<meta name=\"Generator\" content=\"Cocoa HTML Writer\">.*span.s2 {font-family: 'Helvetica'; font-weight: bold; font-style: normal; font-size: 13.50pt; color: #ff0000}.*<p class=\"p1\"><span class=\"s1\">Say </span><span class=\"s2\">hello</span></p>")
velmora_failing_check(velmora.htmlWriteRejectsMalformedJson 1 "^velmora: [^\n]*/truncated\\.json is not valid JSON\n$"
  velmora ${HTML_HOME} html write ${HTML_DATA}/truncated.json)
velmora_failing_check(velmora.htmlReadRejectsMissingFile 1 "^velmora: cannot read [^\n]*/no_such_file\\.html: [^\n]*no such file\\.\n$"
  velmora ${HTML_HOME} html read ${HTML_DATA}/no_such_file.html)
# More differently styled runs than the printer keeps printed values for.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME velmora.htmlReadPrintsManyStylesInPlace
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/Tests/html_many_runs.py $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/html-many-runs)
