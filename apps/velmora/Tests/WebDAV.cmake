# End-to-end checks of velmora accounts and storage --storage webdav against
# a fresh Apache with WebDAV on loopback (skipped when Apache is missing).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-dav-serve Tests/DavServe.cpp)
target_link_libraries(velmora-dav-serve PRIVATE PlatformNetTesting)
velmora_program_include_root(velmora-dav-serve)
velmora_apply_warnings(velmora-dav-serve)

add_test(NAME velmora.webdav.session
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/webdav-apache -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/webdav-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/webdav-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.webdav.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "webdav session passed"
  ENVIRONMENT "VELMORA_LOG=1")

# The same for ownCloud: the "/cloud/remote.php/webdav/" layout over HTTPS
# with a test authority the commands are told to trust (--cacert).
add_test(NAME velmora.owncloud.session
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/owncloud-apache --https -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/owncloud-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/owncloud-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.owncloud.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "owncloud session passed"
  ENVIRONMENT "VELMORA_LOG=1")

# Favourites and recent files of the WebDAV account, by display path.
add_test(NAME velmora.webdav.library
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/library-apache -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/library-webdav-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/library-webdav-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.webdav.library PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "library webdav session passed")

# A server whose listing lies about a file's length and whose body never
# ends: the download stops at the listed size plus a margin, and a killed
# download's temporary file goes at the next command (no Apache needed).
add_test(NAME velmora.webdav.lyingLength
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/lying-length-dav --lying-length -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lying-length-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lying-length-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.webdav.lyingLength PROPERTIES PASS_REGULAR_EXPRESSION "lying length session passed" ENVIRONMENT "VELMORA_LOG=0")
