# End-to-end checks that no run loses or exposes the user's data: the app's
# own folders are out of the storage commands' and the browser's reach (by
# their names and through links); a page saved under a new name stays bound
# to that file; runs writing the same store at once lose nothing (each
# script says what it runs).
foreach(check "privateStores|private-stores" "saveasBinds|saveas-binds" "parallelWriters|parallel-writers")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 script)
  add_test(NAME velmora.data.${name}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${script}.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/data-${script}-home)
endforeach()
# Every file a full session leaves in the home is 0600 and every folder 0700,
# in a fresh home and in one an earlier version left open to others.
add_test(NAME velmora.data.homeModes
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/home-modes.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/data-home-modes-home)
set_tests_properties(velmora.data.homeModes PROPERTIES PASS_REGULAR_EXPRESSION "home modes passed" ENVIRONMENT "VELMORA_LOG=0")
# The save panel answered from close, saveas and share: a Cancel to its
# overwrite question and its refusal of a name write nothing and keep the page.
add_test(NAME velmora.data.savePanelAnswers
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/save-panel-answers.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/data-save-panel-answers-home
          ${PROJECT_SOURCE_DIR}/apps/velmora/Tests/data/pages/letter.txt)
set_tests_properties(velmora.data.savePanelAnswers PROPERTIES PASS_REGULAR_EXPRESSION "save panel answers passed" ENVIRONMENT "VELMORA_LOG=0")
