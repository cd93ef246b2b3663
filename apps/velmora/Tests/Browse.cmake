# End-to-end checks of velmora browse on the local storage, one session on a
# fresh home (browse-session.sh): the rows as listed, scripted taps that
# choose, rename, refuse a taken name and make a folder, and bad scripts and
# paths. The WebDAV pass is in webdav-session.sh.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.browse.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/browse-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/browse-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.browse.session PROPERTIES PASS_REGULAR_EXPRESSION "browse session passed")
