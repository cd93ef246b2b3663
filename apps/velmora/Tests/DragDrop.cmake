# End-to-end checks of drag and drop in velmora edit: a word moved within the
# text, text dropped from another app, several items, and bad positions.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(DRAGDROP_WORK ${CMAKE_CURRENT_BINARY_DIR}/dragdrop)
set(VELMORA_DRAGDROP "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/dragdrop-home edit")

# The moved word leaves its source with its space; the dropped word gets one.
add_test(NAME velmora.dragdrop.movesAWordAndDropsText COMMAND sh -c
  "mkdir -p ${DRAGDROP_WORK} && printf 'The quick brown fox.' > ${DRAGDROP_WORK}/move.txt && printf 'drag 4 5 19\\nwait 1\\ndrop 0 So\\nwait 1\\n' | ${VELMORA_DRAGDROP} ${DRAGDROP_WORK}/move.txt --steps -")
set_tests_properties(velmora.dragdrop.movesAWordAndDropsText PROPERTIES PASS_REGULAR_EXPRESSION "^So The brown fox quick\\.\n?$")
# Two items of another app, one a line each.
add_test(NAME velmora.dragdrop.dropsSeveralItems COMMAND sh -c
  "mkdir -p ${DRAGDROP_WORK} && printf 'ab' > ${DRAGDROP_WORK}/items.txt && printf 'drop-items 1 x|y\\nwait 1\\n' | ${VELMORA_DRAGDROP} ${DRAGDROP_WORK}/items.txt --steps -")
set_tests_properties(velmora.dragdrop.dropsSeveralItems PROPERTIES PASS_REGULAR_EXPRESSION "^a x\ny b\n?$")
# A drag that ends the session still removes its source before the text is kept.
add_test(NAME velmora.dragdrop.moveAsTheLastStep COMMAND sh -c
  "mkdir -p ${DRAGDROP_WORK} && printf 'The quick brown fox.' > ${DRAGDROP_WORK}/last.txt && printf 'drag 4 5 19\\n' | ${VELMORA_DRAGDROP} ${DRAGDROP_WORK}/last.txt --steps -")
set_tests_properties(velmora.dragdrop.moveAsTheLastStep PROPERTIES PASS_REGULAR_EXPRESSION "^The brown fox quick\\.\n?$")
add_test(NAME velmora.dragdrop.badRangeExitsTwo COMMAND sh -c
  "mkdir -p ${DRAGDROP_WORK} && printf 'ab' > ${DRAGDROP_WORK}/bad.txt && printf 'drag 1 5 0\\n' | ${VELMORA_DRAGDROP} ${DRAGDROP_WORK}/bad.txt --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.dragdrop.badRangeExitsTwo PROPERTIES PASS_REGULAR_EXPRESSION "line 1: drag range 1\\+5 is outside the text \\(length 2\\)")
set_tests_properties(velmora.dragdrop.movesAWordAndDropsText velmora.dragdrop.dropsSeveralItems velmora.dragdrop.badRangeExitsTwo
  velmora.dragdrop.moveAsTheLastStep
  PROPERTIES RESOURCE_LOCK velmora-dragdrop-work)
