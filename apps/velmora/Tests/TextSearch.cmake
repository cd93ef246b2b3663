# End-to-end checks of velmora text search and replace (the search row's controller on a file).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.text.searchReplaceSession
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/text-search.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/text-search ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/search_cats.txt)
set_tests_properties(velmora.text.searchReplaceSession PROPERTIES PASS_REGULAR_EXPRESSION "text search session passed")

# The search row in velmora edit sessions. A tablet finds "world" in any case
# and replaces it with the hit's case, then selects nothing further.
set(SEARCH_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(VELMORA_SEARCH_EDIT "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/search-row-home edit")
add_test(NAME velmora.edit.searchRowFindsAndReplaces COMMAND sh -c
  "printf 'search show\\nwait 0.3\\nsearch type WORLD\\nsearch tap 54\\ndump search\\nreplace type earth\\nsearch tap 58\\n' | ${VELMORA_SEARCH_EDIT} ${SEARCH_DATA}/edit_sample.md --steps - --device tablet --as text")
set_tests_properties(velmora.edit.searchRowFindsAndReplaces PROPERTIES PASS_REGULAR_EXPRESSION
  "\"shown\": true.*\"hit\": {\n    \"location\": 6,\n    \"length\": 5\n  }.*Hello earth and more")
# A phone's first showing waits for the hint about replacing from the pasteboard.
add_test(NAME velmora.edit.searchRowHintOnAPhone COMMAND sh -c
  "rm -rf ${CMAKE_CURRENT_BINARY_DIR}/search-hint-home && printf 'search show\\nwait 0.3\\ndump search\\nalert 0\\nwait 0.3\\ndump search\\n' | $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/search-hint-home edit ${SEARCH_DATA}/edit_sample.md --steps - --as text")
set_tests_properties(velmora.edit.searchRowHintOnAPhone PROPERTIES PASS_REGULAR_EXPRESSION
  "\"shown\": false.*\"hint_shown\": true.*\"shown\": true,.*\"one_field\": true")
# A tag the row lacks fails its line.
add_test(NAME velmora.edit.searchRowUnknownTagFails COMMAND sh -c
  "printf 'search tap 60\\n' | ${VELMORA_SEARCH_EDIT} ${SEARCH_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.searchRowUnknownTagFails PROPERTIES PASS_REGULAR_EXPRESSION "search needs")
# The pad's quick controls: holding delete forward for a second takes three
# characters, undo brings them back in one step, the stepper moves the caret
# one character, the tab control types a tab there.
add_test(NAME velmora.edit.quickControlsOnAPad COMMAND sh -c
  "printf 'quick show\\nwait 0.3\\nquick hold 33 1\\ndump quick\\nquick tap 31\\nquick step 25 right\\nquick tap 30\\n' | ${VELMORA_SEARCH_EDIT} ${SEARCH_DATA}/edit_sample.md --steps - --device tablet --as text")
set_tests_properties(velmora.edit.quickControlsOnAPad PROPERTIES PASS_REGULAR_EXPRESSION
  "\"undo_enabled\": true.*\"repeating\": false\n}\nH\tello world")
add_test(NAME velmora.edit.quickControlsNeedATag COMMAND sh -c
  "printf 'quick tap x\\n' | ${VELMORA_SEARCH_EDIT} ${SEARCH_DATA}/edit_sample.md --steps - --device tablet 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.quickControlsNeedATag PROPERTIES PASS_REGULAR_EXPRESSION "quick needs")
