# End-to-end checks of velmora sync and saveas.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# A file is edited in an app run (its text reaches the file when the app
# leaves the foreground), removed behind the app's back, reported deleted by
# sync and rescued by saveas: as a new local file, over an existing one only
# when asked, and into the cloud container; paths out of the storage and
# existing names are refused.
set(sync_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/sync)
set(sync_home ${CMAKE_CURRENT_BINARY_DIR}/sync-home)
set(sync_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${sync_home}"
  "put|velmora --home ${sync_home} storage put ${sync_data}/draft.txt draft.txt"
  "edit|velmora --home ${sync_home} run ${sync_data}/edit.steps"
  "uploaded|velmora --home ${sync_home} storage cat draft.txt"
  "syncUnchanged|velmora --home ${sync_home} sync"
  "removeBehind|velmora --home ${sync_home} storage rm draft.txt"
  "syncDeleted|velmora --home ${sync_home} sync"
  "syncDeletedJson|velmora --home ${sync_home} sync --json"
  "saveasOutside|velmora --home ${sync_home} saveas 1 ../escaped.txt"
  "saveas|velmora --home ${sync_home} saveas 1 rescued"
  "rescued|velmora --home ${sync_home} storage cat rescued.txt"
  "syncRescued|velmora --home ${sync_home} sync"
  "saveasTaken|velmora --home ${sync_home} saveas 1 rescued.txt"
  "putOther|velmora --home ${sync_home} storage put ${sync_data}/other.txt other.txt"
  "saveasOverwrite|velmora --home ${sync_home} saveas 1 other.txt --overwrite"
  "overwritten|velmora --home ${sync_home} storage cat other.txt"
  "signin|velmora --home ${sync_home} icloud signin"
  "saveasCloud|velmora --home ${sync_home} saveas 1 cloud.txt --storage icloud --json"
  "cloudList|velmora --home ${sync_home} storage --storage icloud ls")
# Log lines stay out of the checked output (velmora_quiet_session of Pages.cmake).
velmora_quiet_session(sync ${sync_steps})
set_tests_properties(velmora.sync.uploaded velmora.sync.rescued velmora.sync.overwritten PROPERTIES PASS_REGULAR_EXPRESSION "Added words")
set_tests_properties(velmora.sync.syncUnchanged PROPERTIES PASS_REGULAR_EXPRESSION "^1: draft.txt unchanged\n$")
# A file that went away exits 2: nothing was overwritten.
set_tests_properties(velmora.sync.syncDeleted velmora.sync.syncDeletedJson PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.sync.syncDeleted PROPERTIES PASS_REGULAR_EXPRESSION "^1: draft.txt deleted\n$")
set_tests_properties(velmora.sync.syncDeletedJson PROPERTIES PASS_REGULAR_EXPRESSION "\"path\": \"local:/draft.txt\",\n *\"result\": \"deleted\"")
set_tests_properties(velmora.sync.saveasOutside velmora.sync.saveasTaken PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.sync.saveas PROPERTIES PASS_REGULAR_EXPRESSION "^1 -> local:/rescued.txt\n$")
set_tests_properties(velmora.sync.syncRescued PROPERTIES PASS_REGULAR_EXPRESSION "^1: rescued.txt unchanged\n$")
set_tests_properties(velmora.sync.saveasCloud PROPERTIES PASS_REGULAR_EXPRESSION "\"path\": \"icloud:/cloud.txt\"")
set_tests_properties(velmora.sync.cloudList PROPERTIES PASS_REGULAR_EXPRESSION "cloud.txt")
