# End-to-end checks of velmora panel open and save: one session on the local
# storage of a fresh home (panel-session.sh), and one over a WebDAV account
# against a fresh Apache (panel-webdav-session.sh; skipped when Apache is missing).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.panel.session
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/panel-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/panel-home
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.panel.session PROPERTIES PASS_REGULAR_EXPRESSION "panel session passed")

add_test(NAME velmora.panel.webdav
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/panel-apache -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/panel-webdav-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/panel-webdav-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.panel.webdav PROPERTIES SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "panel webdav session passed")

# A script that ends on a Dropbox sign-in nobody answers (no app key, or the
# page waiting for its redirect) ends the command at once, saying what is left
# on screen (panel-sign-in-left-open.sh); a run that waited fails by the limit.
add_test(NAME velmora.panel.signInLeftOpen
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/panel-sign-in-left-open.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/panel-sign-in-home ${CMAKE_CURRENT_SOURCE_DIR}/Tests/DavServe.cpp)
set_tests_properties(velmora.panel.signInLeftOpen PROPERTIES PASS_REGULAR_EXPRESSION "panel sign-in left open session passed"
  ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 90)
