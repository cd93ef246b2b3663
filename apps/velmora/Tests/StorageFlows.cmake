# End-to-end checks of the storage flows: pages add through the import,
# every storage in the lists, the panels' storage list, the widget's tap,
# and sign-in from the panels against the providers' loopback fakes
# (Dropbox, the note service with a note preview and its picture).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING), after
# the server helpers' files.
add_test(NAME velmora.storageflows.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share)
set_tests_properties(velmora.storageflows.session PROPERTIES PASS_REGULAR_EXPRESSION "storage flows session passed")

add_test(NAME velmora.storageflows.dropbox
  COMMAND velmora-dropbox-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-dropbox.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-dropbox-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DropboxServe.cpp)
set_tests_properties(velmora.storageflows.dropbox PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "storage flows dropbox session passed")

add_test(NAME velmora.storageflows.evernote
  COMMAND velmora-evernote-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-evernote.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-evernote-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/EvernoteServe.cpp)
set_tests_properties(velmora.storageflows.evernote PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "storage flows evernote session passed")

# WebDAV inside app runs against a fresh Apache: sign-in from the open
# panel's login form, open, type and save back; a copy changed on the server
# meanwhile asks (Save As keeps both, Overwrite replaces); Save As of a new page.
add_test(NAME velmora.storageflows.webdav
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/storageflows-webdav-apache -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-webdav.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-webdav-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.storageflows.webdav PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "storage flows webdav session passed"
  ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)

# The same for ownCloud's layout over HTTPS: the runs trust the server's test
# authority (run --cacert), the login form signs in with the server's "/cloud/".
add_test(NAME velmora.storageflows.owncloud
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/storageflows-owncloud-apache --https -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-webdav.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-owncloud-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp owncloud)
set_tests_properties(velmora.storageflows.owncloud PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "storage flows owncloud session passed"
  ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)

# iCloud Drive inside app runs: Save As and Export through the save panel
# into the drive's folder, and the saved file opened and edited again.
add_test(NAME velmora.storageflows.icloud
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storage-flows-icloud.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storageflows-icloud-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.storageflows.icloud PROPERTIES PASS_REGULAR_EXPRESSION "storage flows icloud session passed"
  ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)

# Another program saves an open file a second before the editing ends, right
# after the app's last look at it: the app asks and keeps the other version
# (a file of Documents, and a file picked in iCloud Drive).
add_test(NAME velmora.storageflows.changedElsewhere
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/changed-elsewhere-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/changed-elsewhere-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.storageflows.changedElsewhere PROPERTIES PASS_REGULAR_EXPRESSION "changed elsewhere session passed"
  ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
