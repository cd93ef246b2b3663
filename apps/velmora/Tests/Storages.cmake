# End-to-end checks of velmora storages: the storage list's rows and states,
# disabled storages, and the help pages in the preferred languages.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.storages.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/storages-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/storages-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.storages.session PROPERTIES PASS_REGULAR_EXPRESSION "storages session passed")
