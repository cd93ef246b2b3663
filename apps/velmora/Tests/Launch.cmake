# End-to-end checks of The host itself: help, version, unknown commands, launch.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.help COMMAND velmora --help)
add_test(NAME velmora.version COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home --version)
set_tests_properties(velmora.version PROPERTIES PASS_REGULAR_EXPRESSION "^velmora ${PROJECT_VERSION}")
velmora_failing_check(velmora.unknownCommandFails 2 "^velmora: The following argument was not expected: frobnicate\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home frobnicate)
add_test(NAME velmora.launchCreatesHome COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home launch --folders)
set_tests_properties(velmora.launchCreatesHome PROPERTIES PASS_REGULAR_EXPRESSION "documents: .*/home/Documents")

# The app run: a fresh home starts on the start page; a file opens on a new
# page, opening it again (also through "..") slides to that page; missing
# files and paths out of Documents are refused; a script drives the app.
set(app_home ${CMAKE_CURRENT_BINARY_DIR}/app-home)
set(app_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${app_home}"
  "firstLaunch|velmora --home ${app_home} launch"
  "put|velmora --home ${app_home} storage put ${PROJECT_SOURCE_DIR}/Shell/Resources/Welcome.md Welcome.md"
  "open|velmora --home ${app_home} open Welcome.md"
  "openAgain|velmora --home ${app_home} open Notes/../Welcome.md --json"
  "openMissing|velmora --home ${app_home} open none.txt"
  "openOutside|velmora --home ${app_home} open ../secret.txt"
  "launchAgain|velmora --home ${app_home} launch"
  "pagesKinds|velmora --home ${app_home} pages --json"
  "run|velmora --home ${app_home} run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/run_sample.steps"
  "runBadStep|velmora --home ${app_home} run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/run_bad_step.steps"
  "secondRunRefused|sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/app-run-lock.sh $<TARGET_FILE:velmora> ${app_home}"
  # A Word file opens as the panel offers it: imported on a page of its own once the worker's import ended;
  # opening it for editing is refused, so no save can write text over it.
  "putWord|velmora --home ${app_home} storage put ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction/typical.docx typical.docx"
  "openWord|velmora --home ${app_home} open typical.docx"
  "editWordRefused|velmora --home ${app_home} open typical.docx --mode edit"
  "editSessionOnWordRefused|velmora --home ${app_home} edit typical.docx --steps ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/edit_bold_and_save.steps"
  "wordUntouched|${CMAKE_COMMAND} -E compare_files ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction/typical.docx ${app_home}/Documents/typical.docx")
velmora_session(app ${app_steps})
foreach(step IN LISTS app_steps)
  string(REGEX REPLACE "\\|.*" "" name "${step}")
  set_tests_properties(velmora.app.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
endforeach()
set_tests_properties(velmora.app.firstLaunch PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\* 0: Untitled \\(start\\)\npage 0 of 1: Untitled \\(start\\)\n---\n\\(no text\\)\n$")
set_tests_properties(velmora.app.open PROPERTIES PASS_REGULAR_EXPRESSION
  "^page 1 of 2: Welcome.md \\(text, local:/Welcome.md\\)\n---\nWelcome to Velmora Pindle\n")
set_tests_properties(velmora.app.openAgain PROPERTIES PASS_REGULAR_EXPRESSION "\"page\": 1,\n  \"pages\": 2,")
set_tests_properties(velmora.app.openMissing velmora.app.openOutside velmora.app.runBadStep PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.app.openWord PROPERTIES PASS_REGULAR_EXPRESSION
  "^page [0-9]+ of [0-9]+: Untitled [0-9]+ \\(text\\)\n---\n<<<Header Begin>>>\nRunning head\n<<<Header End>>>\nPlain first paragraph\.\n")
set_tests_properties(velmora.app.editWordRefused velmora.app.editSessionOnWordRefused PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.app.launchAgain PROPERTIES PASS_REGULAR_EXPRESSION "  0: Untitled \\(start\\)\n\\* 1: Welcome.md \\(text\\)\n")
set_tests_properties(velmora.app.pagesKinds PROPERTIES PASS_REGULAR_EXPRESSION
  "\"index\": 0,[^}]*\"kind\": \"start\".*\"index\": 1,[^}]*\"kind\": \"text\"")
set_tests_properties(velmora.app.run PROPERTIES PASS_REGULAR_EXPRESSION "VLNTextView: [^\n]*text length [0-9]+")

# The toolbar's Open in an app run: the library's open panel, a file chosen in it on a new page.
add_test(NAME velmora.app.openPanel
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/open-panel-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/open-panel-home
          ${PROJECT_SOURCE_DIR}/Shell/Resources/Welcome.md)
set_tests_properties(velmora.app.openPanel PROPERTIES PASS_REGULAR_EXPRESSION "open panel session passed" ENVIRONMENT "VELMORA_LOG=0")

# Save As in an app run (Shift-Command-S): a folder and a name chosen in the library's save panel, the file there with the text.
add_test(NAME velmora.app.saveAsPanel
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/save-as-panel-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/save-as-panel-home
          ${PROJECT_SOURCE_DIR}/apps/velmora/Tests/data/pages/letter.txt)
set_tests_properties(velmora.app.saveAsPanel PROPERTIES PASS_REGULAR_EXPRESSION "save as panel session passed" ENVIRONMENT "VELMORA_LOG=0")
