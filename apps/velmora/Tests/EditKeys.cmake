# End-to-end checks of the editor's standard keys and of steps that reach
# deeper into the bar in velmora edit sessions: Command-B, I and U style the
# selection and one undo each takes them back; the dictionary panel's links;
# a memory warning with a panel open.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(KEYS_HOME ${CMAKE_CURRENT_BINARY_DIR}/keys-home)
set(KEYS_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(VELMORA_KEYS "$<TARGET_FILE:velmora> --home ${KEYS_HOME} edit")

# Bold, italic and underline by key, each on its own word.
add_test(NAME velmora.editKeys.styleKeys COMMAND sh -c
  "printf 'select 0 5\\nkey cmd+b\\nselect 6 5\\nkey cmd+i\\nselect 12 3\\nkey cmd+u\\n' | ${VELMORA_KEYS} ${KEYS_DATA}/edit_sample.md --steps - --json")
set_tests_properties(velmora.editKeys.styleKeys PROPERTIES PASS_REGULAR_EXPRESSION
  "\"location\": 0,[^}]*\"length\": 5,[^}]*\"bold\": true.*\"location\": 6,[^}]*\"length\": 5,[^}]*\"italic\": true.*\"location\": 12,[^}]*\"length\": 3,[^}]*\"underline\": true")
# Each key is one undo step: three undos give the document back byte for byte.
add_test(NAME velmora.editKeys.undoTakesEachBack COMMAND sh -c
  "printf 'select 0 5\\nkey cmd+b\\nkey cmd+i\\nkey cmd+u\\nundo\\nundo\\nundo\\n' | ${VELMORA_KEYS} ${KEYS_DATA}/edit_sample.md --steps - | cmp - ${KEYS_DATA}/edit_sample.md")

# The dictionary panel lists its page's links; a link it does not show fails the line.
add_test(NAME velmora.editKeys.dictionaryPanelLinks COMMAND sh -c
  "printf 'caret 3\\nbar tap more\\npanel tap 130\\nwait 1\\ndump panel\\npanel link help\\npanel link nothing\\n' | ${VELMORA_KEYS} ${KEYS_DATA}/edit_sample.md --steps - 2>&1; test $? -eq 2")
set_tests_properties(velmora.editKeys.dictionaryPanelLinks PROPERTIES PASS_REGULAR_EXPRESSION
  "\"word\": \"Hello\".*\"links\": \\[.*{\"command\": \"help\".*line 7: the dictionary panel shows no nothing link")

# A memory warning keeps the open panel and drops the others; a malformed
# one is refused before the session starts.
add_test(NAME velmora.editKeys.memoryWarningKeepsTheOpenPanel COMMAND sh -c
  "printf 'bar tap cursor\\nbar tap magic\\nmemory warning\\ndump bar\\n' | ${VELMORA_KEYS} ${KEYS_DATA}/edit_sample.md --steps -")
set_tests_properties(velmora.editKeys.memoryWarningKeepsTheOpenPanel PROPERTIES PASS_REGULAR_EXPRESSION
  "\"open_panel\": \"EDIT_Magic\"")
add_test(NAME velmora.editKeys.memoryNeedsWarning COMMAND sh -c
  "printf 'memory low\\n' | ${VELMORA_KEYS} ${KEYS_DATA}/edit_sample.md --steps - 2>&1; test $? -eq 2")
set_tests_properties(velmora.editKeys.memoryNeedsWarning PROPERTIES PASS_REGULAR_EXPRESSION "line 1: memory needs \"warning\"")
