# End-to-end checks of velmora accounts and storage --storage box against the
# Box fake on loopback (velmora-box-serve; curl plays the browser).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-box-serve Tests/BoxServe.cpp)
target_link_libraries(velmora-box-serve PRIVATE DockraProvidersTesting)
target_include_directories(velmora-box-serve PRIVATE ${PROJECT_SOURCE_DIR})
velmora_apply_warnings(velmora-box-serve)

add_test(NAME velmora.box.session
  COMMAND velmora-box-serve -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/box-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/box-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/BoxServe.cpp)
set_tests_properties(velmora.box.session PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "box session passed"
  ENVIRONMENT "VELMORA_LOG=1")
