# End-to-end checks of velmora accounts and storage --storage evernote|onedrive
# against the note service fake on loopback (velmora-evernote-serve; curl
# plays the browser). Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-evernote-serve Tests/EvernoteServe.cpp)
target_link_libraries(velmora-evernote-serve PRIVATE DockraProvidersTesting)
target_include_directories(velmora-evernote-serve PRIVATE ${PROJECT_SOURCE_DIR})
velmora_apply_warnings(velmora-evernote-serve)

add_test(NAME velmora.evernote.session
  COMMAND velmora-evernote-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/evernote-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/evernote-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/EvernoteServe.cpp)
set_tests_properties(velmora.evernote.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "evernote session passed"
  ENVIRONMENT "VELMORA_LOG=1")
