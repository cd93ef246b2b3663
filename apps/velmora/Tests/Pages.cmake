# End-to-end checks of velmora pages, doc backups and migrate.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(pages_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/pages)

# Pages: open two files of Documents, list them and their backup copies, close one.
set(pages_home ${CMAKE_CURRENT_BINARY_DIR}/pages-home)
set(pages_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${pages_home}"
  "mkdir|velmora --home ${pages_home} storage mkdir Work"
  "putLetter|velmora --home ${pages_home} storage put ${pages_data}/letter.txt Work/letter.txt"
  "putNotes|velmora --home ${pages_home} storage put ${pages_data}/notes.md notes.md"
  "empty|velmora --home ${pages_home} pages --json"
  "addLetter|velmora --home ${pages_home} pages add Work/letter.txt"
  "addNotes|velmora --home ${pages_home} pages add notes.md"
  "addMissing|velmora --home ${pages_home} pages add Work/none.txt"
  "addFolder|velmora --home ${pages_home} pages add Work"
  "list|velmora --home ${pages_home} pages"
  "json|velmora --home ${pages_home} pages --json"
  "backups|velmora --home ${pages_home} doc backups"
  "removeKeeping|velmora --home ${pages_home} pages rm 1 --keep"
  "afterRemove|velmora --home ${pages_home} pages"
  "recentAfterRemove|velmora --home ${pages_home} recents"
  "closedAfterRemove|velmora --home ${pages_home} closed"
  "backupsAfterRemove|velmora --home ${pages_home} doc backups --json"
  "removeMissing|velmora --home ${pages_home} pages rm 7")
# Log lines go to stderr, which CTest reads with stdout; the checks read stdout alone.
function(velmora_quiet_session group)
  velmora_session(${group} ${ARGN})
  foreach(step IN LISTS ARGN)
    string(REGEX REPLACE "\\|.*" "" name "${step}")
    set_tests_properties(velmora.${group}.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
  endforeach()
endfunction()

velmora_quiet_session(pages ${pages_steps})
set_tests_properties(velmora.pages.empty PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\\]")
set_tests_properties(velmora.pages.addLetter PROPERTIES PASS_REGULAR_EXPRESSION "^0\n$")
set_tests_properties(velmora.pages.addNotes PROPERTIES PASS_REGULAR_EXPRESSION "^1\n$")
set_tests_properties(velmora.pages.addMissing velmora.pages.addFolder velmora.pages.removeMissing PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.pages.list PROPERTIES PASS_REGULAR_EXPRESSION
  "^0\tletter.txt\tDXStorageTypeLocal\tWork/letter.txt\tclean\tVLNRemoteDocumentStatusNotModified\tAuto-Backups/[0-9A-F-]+\\.txt\n1\tnotes.md\tDXStorageTypeLocal\tnotes.md\tclean\tVLNRemoteDocumentStatusNotModified\tAuto-Backups/[0-9A-F-]+\\.md\n$")
set_tests_properties(velmora.pages.json PROPERTIES PASS_REGULAR_EXPRESSION "\"dirty\": false,.*\"index\": 1,")
set_tests_properties(velmora.pages.backups PROPERTIES PASS_REGULAR_EXPRESSION "\\.md\tnotes.md\tpage 1\n.*\\.txt\tletter.txt\tpage 0\n|\\.txt\tletter.txt\tpage 0\n.*\\.md\tnotes.md\tpage 1\n")
# pages rm closes as the app does, where page 0 stands for the start page until it is closed: page 1 is the file page closed here.
set_tests_properties(velmora.pages.afterRemove PROPERTIES PASS_REGULAR_EXPRESSION "^0\tletter.txt\t[^\n]*\n$")
set_tests_properties(velmora.pages.recentAfterRemove PROPERTIES PASS_REGULAR_EXPRESSION "^notes.md\n$")
set_tests_properties(velmora.pages.closedAfterRemove PROPERTIES PASS_REGULAR_EXPRESSION "^[0-9-]+ [0-9:]+ notes.md \\(DXStorageTypeLocal:/notes.md\\)\n$")
set_tests_properties(velmora.pages.backupsAfterRemove PROPERTIES FAIL_REGULAR_EXPRESSION "notes|\"orphan\": true")

# Migrate: an earlier installation's layout (a user file in Repository, the
# stores in Documents) moved once; a damaged store is reported, never replaced.
# The old store is made first in a home of the session's own (one page,
# Work/letter.txt).
set(migrate_home ${CMAKE_CURRENT_BINARY_DIR}/migrate-home)
set(migrate_store_home ${CMAKE_CURRENT_BINARY_DIR}/migrate-store-home)
set(migrate_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${migrate_home} ${migrate_store_home}"
  "storeFolder|velmora --home ${migrate_store_home} storage mkdir Work"
  "storeLetter|velmora --home ${migrate_store_home} storage put ${pages_data}/letter.txt Work/letter.txt"
  "storePage|velmora --home ${migrate_store_home} pages add Work/letter.txt"
  "repository|${CMAKE_COMMAND} -E make_directory ${migrate_home}/Documents/Repository"
  "userFile|${CMAKE_COMMAND} -E copy ${pages_data}/letter.txt ${migrate_home}/Documents/Repository/Report.txt"
  "clash|${CMAKE_COMMAND} -E copy ${pages_data}/notes.md ${migrate_home}/Documents/Report.txt"
  "oldStore|${CMAKE_COMMAND} -E copy ${migrate_store_home}/Documents/Repository/VelmoraPindle.sqlite ${migrate_home}/Documents/"
  "dryRun|velmora --home ${migrate_home} migrate --dry-run"
  "dryRunChangedNothing|${CMAKE_COMMAND} -E compare_files ${pages_data}/letter.txt ${migrate_home}/Documents/Repository/Report.txt"
  "migrate|velmora --home ${migrate_home} migrate"
  "documents|velmora --home ${migrate_home} storage ls"
  "pages|velmora --home ${migrate_home} pages"
  "again|velmora --home ${migrate_home} migrate"
  "damage|${CMAKE_COMMAND} -E copy ${pages_data}/letter.txt ${migrate_home}/Documents/Repository/VelmoraPindle.sqlite"
  "dropJournals|${CMAKE_COMMAND} -E rm -f ${migrate_home}/Documents/Repository/VelmoraPindle.sqlite-wal ${migrate_home}/Documents/Repository/VelmoraPindle.sqlite-shm"
  "damagedPages|velmora --home ${migrate_home} pages"
  "damagedKept|${CMAKE_COMMAND} -E compare_files ${pages_data}/letter.txt ${migrate_home}/Documents/Repository/VelmoraPindle.sqlite")
velmora_quiet_session(migrate ${migrate_steps})
set_tests_properties(velmora.migrate.dryRun PROPERTIES PASS_REGULAR_EXPRESSION
  "^Repository/Report.txt -> Report 1.txt\nVelmoraPindle.sqlite -> Repository/VelmoraPindle.sqlite\ncVLNUserDefaultsKeyLocalStorageFilesCopied: NO\ncVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly: NO\n$")
set_tests_properties(velmora.migrate.migrate PROPERTIES PASS_REGULAR_EXPRESSION
  "^Repository/Report.txt -> Report 1.txt\nVelmoraPindle.sqlite -> Repository/VelmoraPindle.sqlite\ncVLNUserDefaultsKeyLocalStorageFilesCopied: YES\ncVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly: YES\n$")
set_tests_properties(velmora.migrate.documents PROPERTIES PASS_REGULAR_EXPRESSION "Report 1.txt" FAIL_REGULAR_EXPRESSION "sqlite")
set_tests_properties(velmora.migrate.pages PROPERTIES PASS_REGULAR_EXPRESSION "^0\tletter.txt\t")
set_tests_properties(velmora.migrate.again PROPERTIES PASS_REGULAR_EXPRESSION "^cVLNUserDefaultsKeyLocalStorageFilesCopied: YES\n")
set_tests_properties(velmora.migrate.damagedPages PROPERTIES WILL_FAIL TRUE)
