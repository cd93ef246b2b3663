# End-to-end checks of velmora rtf: the RTF import and writer of styled text.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(RTF_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(RTF_HOME --home ${CMAKE_CURRENT_BINARY_DIR}/home)
add_test(NAME velmora.rtfReadPrintsRuns COMMAND velmora ${RTF_HOME} rtf read ${RTF_DATA}/rtf_sample.rtf)
set_tests_properties(velmora.rtfReadPrintsRuns PROPERTIES PASS_REGULAR_EXPRESSION
  "\"text\": \"Heading\\\\nPlain bold and blue café, x2 marked.\\\\n\\\\t•\\\\tfirst\\\\n\".*\"size\": 24\\.0,[^}]*\"bold\": true.*\"color\": \"#336699\".*\"background\": \"#e8f013\".*\"headIndent\": 36\\.0")
velmora_failing_check(velmora.rtfReadRejectsUnbalancedBraces 1 "^velmora: unbalanced braces at byte 16\n$"
  velmora ${RTF_HOME} rtf read ${RTF_DATA}/rtf_unbalanced.rtf)
add_test(NAME velmora.rtfReadSaysWhyTheFileIsBroken COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home rtf read ${RTF_DATA}/rtf_unbalanced.rtf 2>&1 >/dev/null; test $? -eq 1")
set_tests_properties(velmora.rtfReadSaysWhyTheFileIsBroken PROPERTIES PASS_REGULAR_EXPRESSION "unbalanced braces at byte 16")
velmora_failing_check(velmora.rtfReadRejectsHTML 1 "^velmora: not RTF\n$" velmora ${RTF_HOME} rtf read ${RTF_DATA}/html_sample.html)
# read, write what it printed to a file, read that again: the same runs come back.
add_test(NAME velmora.rtfWriteReadsBackTheSameRuns COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home rtf read ${RTF_DATA}/rtf_sample.rtf > ${CMAKE_CURRENT_BINARY_DIR}/rtf_sample.json && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home rtf write ${CMAKE_CURRENT_BINARY_DIR}/rtf_sample.json -o ${CMAKE_CURRENT_BINARY_DIR}/rtf_sample_written.rtf && $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/home rtf read ${CMAKE_CURRENT_BINARY_DIR}/rtf_sample_written.rtf | sed 's/\"color\": \"#000000\"/\"color\": null/; s/\"background\": \"#ffffff\"/\"background\": null/' | cmp - ${CMAKE_CURRENT_BINARY_DIR}/rtf_sample.json")
add_test(NAME velmora.rtfWritePrintsTheDocument COMMAND velmora ${RTF_HOME} rtf write ${RTF_DATA}/styled_runs.json)
set_tests_properties(velmora.rtfWritePrintsTheDocument PROPERTIES PASS_REGULAR_EXPRESSION
  "^{\\\\rtf1\\\\ansi\\\\ansicpg1252\\\\deff0.*{\\\\colortbl;\\\\red255\\\\green255\\\\blue255;.*\\\\fs36 Say \\\\b\\\\cf5 hello\\\\par")
