# End-to-end checks of velmora accounts and storage --storage dropbox against
# the Dropbox fake on loopback (velmora-dropbox-serve; curl plays the browser).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-dropbox-serve Tests/DropboxServe.cpp)
target_link_libraries(velmora-dropbox-serve PRIVATE DockraProvidersTesting)
target_include_directories(velmora-dropbox-serve PRIVATE ${PROJECT_SOURCE_DIR})
velmora_apply_warnings(velmora-dropbox-serve)

add_test(NAME velmora.dropbox.session
  COMMAND velmora-dropbox-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/dropbox-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/dropbox-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DropboxServe.cpp)
set_tests_properties(velmora.dropbox.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "dropbox session passed"
  ENVIRONMENT "VELMORA_LOG=1")
