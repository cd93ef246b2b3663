# End-to-end checks of velmora toolbar (the layout by width) and of the in-app
# browser behind velmora browse URL, against the loopback helper of Net.cmake
# (GET /hello.txt answers 200, /missing 404).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.toolbar.phone COMMAND velmora toolbar --width 320)
set_tests_properties(velmora.toolbar.phone PROPERTIES PASS_REGULAR_EXPRESSION
  "^flexible\nnew 25\nfixed 8\nopen 25\nfixed 8\nshare 25\n.*\noverview 25\nflexible\n$")
add_test(NAME velmora.toolbar.largeTablet COMMAND velmora toolbar --width 1366 --pad --json)
set_tests_properties(velmora.toolbar.largeTablet PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\{\"buttonWidth\":31(\\.0)?,\"device\":\"pad\",\"items\":\\[\\{\"kind\":\"fixed\",\"width\":171(\\.0)?\\},")
add_test(NAME velmora.toolbar.refusesZeroWidth COMMAND velmora toolbar --width 0)
set_tests_properties(velmora.toolbar.refusesZeroWidth PROPERTIES PASS_REGULAR_EXPRESSION "velmora: toolbar: the width must be at least 1")

set(BROWSE_WEB_HOME ${CMAKE_CURRENT_BINARY_DIR}/browse-web-home)
set(BROWSE_WEB_SERVE $<TARGET_FILE:velmora-loopback-serve> -- $<TARGET_FILE:velmora> --home ${BROWSE_WEB_HOME})
add_test(NAME velmora.browseWeb.main COMMAND ${BROWSE_WEB_SERVE} browse {url}/hello.txt)
set_tests_properties(velmora.browseWeb.main PROPERTIES PASS_REGULAR_EXPRESSION "shown: http://127\\.0\\.0\\.1:[0-9]+/hello\\.txt\nstatus: 200\n")
add_test(NAME velmora.browseWeb.fallback COMMAND ${BROWSE_WEB_SERVE} browse {url}/missing --fallback {url}/hello.txt --json)
set_tests_properties(velmora.browseWeb.fallback PROPERTIES PASS_REGULAR_EXPRESSION
  "\"shown\":\"http://127\\.0\\.0\\.1:[0-9]+/hello\\.txt\",\"status\":404")
add_test(NAME velmora.browseWeb.refusesOtherSchemes COMMAND velmora --home ${BROWSE_WEB_HOME} browse ftp://127.0.0.1/file)
set_tests_properties(velmora.browseWeb.refusesOtherSchemes PROPERTIES PASS_REGULAR_EXPRESSION "velmora: browse: unsupported URL scheme")
foreach(name main fallback refusesOtherSchemes)
  set_tests_properties(velmora.browseWeb.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0" RESOURCE_LOCK velmora-browse-web-home)
endforeach()
# On the start page (no text view) a key that no command of the screen takes
# is named as such, not taken for typing.
velmora_failing_check(velmora.toolbar.startPageKeyWithoutCommand 1 "^velmora: [^\n]*start-page-unknown\\.steps:2: no command takes key shift\\+cmd\\+s on this screen\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/start-page-key-home run ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/keys/start-page-unknown.steps)
set_tests_properties(velmora.toolbar.startPageKeyWithoutCommand PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
