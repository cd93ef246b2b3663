# End-to-end checks of velmora icloud: the cloud account and the cloud container as a storage.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# The cloud account of a fresh home: signed out, then in, then out again.
# The home is made afresh: a run stopped before the sign-out leaves it signed in.
set(ICLOUD_HOME ${CMAKE_CURRENT_BINARY_DIR}/icloud-home)
add_test(NAME velmora.icloudFreshHome COMMAND ${CMAKE_COMMAND} -E rm -rf ${ICLOUD_HOME})
set_tests_properties(velmora.icloudFreshHome PROPERTIES FIXTURES_SETUP icloudFreshHome)
add_test(NAME velmora.icloudStartsSignedOut COMMAND velmora --home ${ICLOUD_HOME} icloud status --json)
set_tests_properties(velmora.icloudStartsSignedOut PROPERTIES FIXTURES_REQUIRED icloudFreshHome FIXTURES_SETUP icloudSignedOut
  PASS_REGULAR_EXPRESSION "^\\{\"signedIn\": false\\}")
add_test(NAME velmora.icloudSignIn COMMAND velmora --home ${ICLOUD_HOME} icloud signin)
set_tests_properties(velmora.icloudSignIn PROPERTIES FIXTURES_REQUIRED icloudSignedOut FIXTURES_SETUP icloudSignedIn
  PASS_REGULAR_EXPRESSION "signed in: .*/icloud-home/Ubiquity")
add_test(NAME velmora.icloudSignOut COMMAND velmora --home ${ICLOUD_HOME} icloud signout)
set_tests_properties(velmora.icloudSignOut PROPERTIES FIXTURES_CLEANUP icloudSignedIn PASS_REGULAR_EXPRESSION "^signed out")

# The cloud container as a storage: refused while signed out, listed once signed in.
set(ICLOUD_STORAGE_HOME ${CMAKE_CURRENT_BINARY_DIR}/icloud-storage-home)
add_test(NAME velmora.icloudStorage.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${ICLOUD_STORAGE_HOME})
add_test(NAME velmora.icloudStorage.lsSignedOut COMMAND velmora --home ${ICLOUD_STORAGE_HOME} storage --storage icloud ls)
add_test(NAME velmora.icloudStorage.signin COMMAND velmora --home ${ICLOUD_STORAGE_HOME} icloud signin)
add_test(NAME velmora.icloudStorage.put COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt
  ${ICLOUD_STORAGE_HOME}/Ubiquity/Documents/notes.txt)
add_test(NAME velmora.icloudStorage.ls COMMAND velmora --home ${ICLOUD_STORAGE_HOME} storage --storage icloud ls --json)
set(previous "")
foreach(name clean lsSignedOut signin put ls)
  if(previous)
    set_tests_properties(velmora.icloudStorage.${name} PROPERTIES DEPENDS velmora.icloudStorage.${previous})
  endif()
  set_tests_properties(velmora.icloudStorage.${name} PROPERTIES RESOURCE_LOCK velmora-icloud-storage-home)
  set(previous ${name})
endforeach()
set_tests_properties(velmora.icloudStorage.lsSignedOut PROPERTIES WILL_FAIL FALSE PASS_REGULAR_EXPRESSION "error 1: ")
set_tests_properties(velmora.icloudStorage.ls PROPERTIES PASS_REGULAR_EXPRESSION "\"name\": \"notes.txt\"")
