# End-to-end checks of velmora recents and favourites.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# velmora recents and favourites: one scripted session on a fresh home folder.
set(library_home ${CMAKE_CURRENT_BINARY_DIR}/library-home)
set(library_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${library_home}"
  "mkdir|velmora --home ${library_home} storage mkdir Work"
  "put|velmora --home ${library_home} storage put ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt Work/a.txt"
  "recentsEmpty|velmora --home ${library_home} recents --json"
  "recentsAdd|velmora --home ${library_home} recents add Work/a.txt"
  "recentsAddAgain|velmora --home ${library_home} recents add Work/a.txt"
  "recentsList|velmora --home ${library_home} recents"
  "recentsJson|velmora --home ${library_home} recents --json"
  "recentsAddMissing|velmora --home ${library_home} recents add Work/none.txt"
  "favouritesAddFolder|velmora --home ${library_home} favourites add Work"
  "favouritesAddFile|velmora --home ${library_home} favourites add Work/a.txt"
  "favourites|velmora --home ${library_home} favourites"
  "favouritesRemove|velmora --home ${library_home} favourites remove Work"
  "favouritesJson|velmora --home ${library_home} favourites --json"
  "favouritesRemoveUnknown|velmora --home ${library_home} favourites remove Elsewhere"
  "recentsClear|velmora --home ${library_home} recents clear"
  "recentsAfterClear|velmora --home ${library_home} recents")
velmora_session(library ${library_steps})
set_tests_properties(velmora.library.recentsEmpty PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\\]")
# Recording the same file twice leaves one entry.
set_tests_properties(velmora.library.recentsList PROPERTIES PASS_REGULAR_EXPRESSION "^Work/a.txt\n$")
set_tests_properties(velmora.library.recentsJson PROPERTIES PASS_REGULAR_EXPRESSION "\"date\": ")
set_tests_properties(velmora.library.recentsAddMissing velmora.library.favouritesRemoveUnknown PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.library.favourites PROPERTIES PASS_REGULAR_EXPRESSION "^Work/a.txt\nWork/\n$")
set_tests_properties(velmora.library.favouritesJson PROPERTIES PASS_REGULAR_EXPRESSION "\"index\": 1,")
set_tests_properties(velmora.library.favouritesJson PROPERTIES FAIL_REGULAR_EXPRESSION "\"type\": \"folder\"")
set_tests_properties(velmora.library.recentsAfterClear PROPERTIES FAIL_REGULAR_EXPRESSION "a.txt")

# Many writers of the one store at once lose nothing and report nothing falsely.
add_test(NAME velmora.library.parallelRecents
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/parallel-recents.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/parallel-recents-home)
# Recents and favourites follow renames and removals of their items.
add_test(NAME velmora.library.follows
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/library-follows-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/library-follows)
set_tests_properties(velmora.library.follows PROPERTIES PASS_REGULAR_EXPRESSION "library follows session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
