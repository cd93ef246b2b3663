# End-to-end checks of velmora accounts and storage --storage gdrive against
# the Drive fake on loopback (velmora-gdrive-serve; curl plays the browser).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-gdrive-serve Tests/GoogleDriveServe.cpp)
target_link_libraries(velmora-gdrive-serve PRIVATE DockraProvidersTesting)
target_include_directories(velmora-gdrive-serve PRIVATE ${PROJECT_SOURCE_DIR})
velmora_apply_warnings(velmora-gdrive-serve)

add_test(NAME velmora.gdrive.session
  COMMAND velmora-gdrive-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/gdrive-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/gdrive-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/GoogleDriveServe.cpp)
set_tests_properties(velmora.gdrive.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "gdrive session passed"
  ENVIRONMENT "VELMORA_LOG=1")
