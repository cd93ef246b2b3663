# End-to-end app runs of the cloud services against their loopback fakes:
# sign-in from the open panel with the redirect handed back by a step, a file
# opened on a page, typed into and saved back; the note service's note with
# a picture previewed with its picture.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING), after
# the services' server helpers.
foreach(service IN ITEMS box gdrive dropbox evernote)
  add_test(NAME velmora.storageflows.${service}Run
    COMMAND velmora-${service}-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-services-run.sh
            $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-${service}-run-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-services-run.sh ${service})
  set_tests_properties(velmora.storageflows.${service}Run PROPERTIES SKIP_RETURN_CODE 77
    PASS_REGULAR_EXPRESSION "storage flows ${service} run session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 240)
endforeach()

# In an app run the open and save panels start at their storage list, which
# offers no Back to the panel's blank view below it.
set(panel_list_home ${CMAKE_CURRENT_BINARY_DIR}/panel-list-home)
set(panel_list_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${panel_list_home}"
  "openPanel|velmora --home ${panel_list_home} run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/panel_open_list_back.steps"
  "savePanel|velmora --home ${panel_list_home} run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/panel_save_list_back.steps")
velmora_quiet_session(panelStorageList ${panel_list_steps})
set_tests_properties(velmora.panelStorageList.openPanel PROPERTIES WILL_FAIL TRUE
  PASS_REGULAR_EXPRESSION "row 1.0: On My Device\n.*row 2.8: WebDAV\n.*presented: DXOpenFileViewController\n.*panel_open_list_back.steps:6: the visible screen has no back button")
set_tests_properties(velmora.panelStorageList.savePanel PROPERTIES WILL_FAIL TRUE
  PASS_REGULAR_EXPRESSION "row 1.0: On My Device\n.*presented: DXSaveFileViewController\n.*panel_save_list_back.steps:7: the visible screen has no back button")

# pages add of a Word and an RTF file imports them as open does: new untitled
# documents with the import's text, so editing and saving the page leaves the
# files as they were.
set(pages_import_home ${CMAKE_CURRENT_BINARY_DIR}/pages-add-import-home)
set(pages_import_data ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction)
set(pages_import_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${pages_import_home}"
  "firstLaunch|velmora --home ${pages_import_home} launch"
  "putWord|velmora --home ${pages_import_home} storage put ${pages_import_data}/typical.docx letter.docx"
  "putRTF|velmora --home ${pages_import_home} storage put ${pages_import_data}/typical-pandoc.rtf memo.rtf"
  "addWord|velmora --home ${pages_import_home} pages add letter.docx --json"
  "addRTF|velmora --home ${pages_import_home} pages add memo.rtf --json"
  "unbound|velmora --home ${pages_import_home} pages"
  "editWordPage|velmora --home ${pages_import_home} run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/pages_add_import_edit.steps"
  "wordFileKept|${CMAKE_COMMAND} -E compare_files ${pages_import_data}/typical.docx ${pages_import_home}/Documents/letter.docx"
  "rtfFileKept|${CMAKE_COMMAND} -E compare_files ${pages_import_data}/typical-pandoc.rtf ${pages_import_home}/Documents/memo.rtf"
  "typedKept|velmora --home ${pages_import_home} launch")
velmora_quiet_session(pagesAddImport ${pages_import_steps})
set_tests_properties(velmora.pagesAddImport.addWord PROPERTIES PASS_REGULAR_EXPRESSION
  "\"kind\": \"text\".*\"styled\": true.*<<<Header Begin>>>\\\\nRunning head")
set_tests_properties(velmora.pagesAddImport.addRTF PROPERTIES PASS_REGULAR_EXPRESSION "\"styled\": true")
set_tests_properties(velmora.pagesAddImport.unbound PROPERTIES PASS_REGULAR_EXPRESSION
  "1\tUntitled 1\t-\t-\t[a-z]+\t-\tAuto-Backups/[^\n]*\n2\tUntitled 2\t-\t-\t")
set_tests_properties(velmora.pagesAddImport.typedKept PROPERTIES PASS_REGULAR_EXPRESSION
  "page 1 of 3: Untitled 1 \\(text\\)\n---\n<<<Header Begin>>>.*Typed on the import")

# "url -" takes the address from stdin only when the steps come from a file.
add_test(NAME velmora.run.urlFromStdinNeedsStepsFromAFile
  COMMAND sh -c "rm -rf \"$1\" && printf 'url -\\n' | \"$0\" --home \"$1\" run -"
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/url-stdin-home)
set_tests_properties(velmora.run.urlFromStdinNeedsStepsFromAFile PROPERTIES ENVIRONMENT "VELMORA_LOG=0"
  PASS_REGULAR_EXPRESSION "velmora: -:1: url - reads the address from stdin: the steps came from there, or it has ended")
