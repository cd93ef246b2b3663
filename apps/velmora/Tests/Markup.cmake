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
# The text escaped as JSON writers do: quotes, backslashes and control
# characters (named ones by name, the others as \u00xx), the rest as it is.
add_test(NAME velmora.markupReadEscapesTheText COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup read ${MARKUP_DATA}/markup_escapes.md | cmp - ${MARKUP_DATA}/markup_escapes.json")
add_test(NAME velmora.markupHtmlPrintsThePage COMMAND velmora ${MARKUP_HOME} markup html ${MARKUP_DATA}/styled_sample.md --title Sample --inline-tabs)
set_tests_properties(velmora.markupHtmlPrintsThePage PROPERTIES PASS_REGULAR_EXPRESSION
  "<title>Sample</title>.*<strong>world</strong>.*<h1>Title</h1>.*<pre style=")
velmora_failing_check(velmora.markupWriteRejectsMalformedJson 1 "^velmora: [^\n]*/truncated\\.json is not valid JSON\n$"
  velmora ${MARKUP_HOME} markup write ${MARKUP_DATA}/truncated.json)
velmora_failing_check(velmora.markupReadRejectsMissingFile 1 "^velmora: cannot read [^\n]*/no_such_file\\.md: [^\n]*no such file\\.\n$"
  velmora ${MARKUP_HOME} markup read ${MARKUP_DATA}/no_such_file.md)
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
# markup clean: foreign RTF and HTML in the editor's styles. Sizes above the
# body become headings, a background near a marker becomes that marker, other
# backgrounds and links go.
add_test(NAME velmora.markupCleanRTF COMMAND velmora ${MARKUP_HOME} markup clean ${MARKUP_DATA}/clean_sample.rtf)
set_tests_properties(velmora.markupCleanRTF PROPERTIES PASS_REGULAR_EXPRESSION
  "^# Big title\n## Smaller title\nThe body text is longer than both titles, with {#marked#} and red words.\n")
add_test(NAME velmora.markupCleanHTML COMMAND velmora ${MARKUP_HOME} markup clean ${MARKUP_DATA}/clean_sample.html --json)
set_tests_properties(velmora.markupCleanHTML PROPERTIES PASS_REGULAR_EXPRESSION
  "\"text\": \"Some bold words and a link in the body text.\\\\n\".*\"location\": 5,[^}]*\"length\": 4,[^}]*\"bold\": true")
# Neither HTML nor RTF, or unreadable RTF: one line, exit 1.
add_test(NAME velmora.markupCleanRefusesOtherInput COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup clean ${MARKUP_DATA}/styled_sample.md 2>&1; test $? -eq 1")
set_tests_properties(velmora.markupCleanRefusesOtherInput PROPERTIES PASS_REGULAR_EXPRESSION "^velmora: [^\n]*neither HTML nor RTF\n$")
add_test(NAME velmora.markupCleanRefusesBrokenRTF COMMAND sh -c
  "mkdir -p ${CMAKE_CURRENT_BINARY_DIR}/clean && printf '{\\\\rtf1 {{{ broken' > ${CMAKE_CURRENT_BINARY_DIR}/clean/broken.rtf && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup clean ${CMAKE_CURRENT_BINARY_DIR}/clean/broken.rtf 2>&1; test $? -eq 1")
set_tests_properties(velmora.markupCleanRefusesBrokenRTF PROPERTIES PASS_REGULAR_EXPRESSION "^velmora: cannot read [^\n]*\n$")
# An enormous colour table is read within bounds; the text survives.
add_test(NAME velmora.markupCleanBigColourTable COMMAND sh -c
  "mkdir -p ${CMAKE_CURRENT_BINARY_DIR}/clean && { printf '{\\\\rtf1{\\\\colortbl;'; seq 200000 | sed 's/.*/\\\\red1\\\\green2\\\\blue3;/' | tr -d '\\n'; printf '}\\\\cb150000 text\\\\par}'; } > ${CMAKE_CURRENT_BINARY_DIR}/clean/colours.rtf && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home markup clean ${CMAKE_CURRENT_BINARY_DIR}/clean/colours.rtf")
set_tests_properties(velmora.markupCleanBigColourTable PROPERTIES PASS_REGULAR_EXPRESSION "^text\n")
