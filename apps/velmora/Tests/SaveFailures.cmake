# End-to-end checks of saves that fail: a full disk under the home (a small
# file system the script mounts and fills; root only, else skipped) is told
# by an alert, keeps the typed text for the next save once there is room, and
# a run or close that could not store its changes says so and exits 1; a page
# closed while it is edited is saved first (phone and tablet), a file changed
# elsewhere gets its question, and a file in a read-only folder is told at
# the end of editing and on closing (each script says what it runs).
foreach(check "diskFull|save-fail-disk-full" "closing|save-fail-closing")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 script)
  add_test(NAME velmora.savefail.${name}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${script}.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/${script}-home)
endforeach()
set_tests_properties(velmora.savefail.diskFull PROPERTIES SKIP_RETURN_CODE 77
  PASS_REGULAR_EXPRESSION "disk full: told, kept, written once there was room")
set_tests_properties(velmora.savefail.closing PROPERTIES
  PASS_REGULAR_EXPRESSION "closing while editing: saved first, asked only after a failure")
