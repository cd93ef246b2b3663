# End-to-end checks of velmora dict url, similar and page, and of dict lookup
# --online, against the MediaWiki test peer started for each check.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-wiktionary-serve Tests/WiktionaryServe.cpp ${PROJECT_SOURCE_DIR}/Dictionary/Tests/WiktionaryPeer.cpp)
target_include_directories(velmora-wiktionary-serve PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora-wiktionary-serve PRIVATE PlatformNetTesting nlohmann_json::nlohmann_json)
target_compile_definitions(velmora-wiktionary-serve PRIVATE
  WIKTIONARY_DATA_DIR="${PROJECT_SOURCE_DIR}/Dictionary/Tests/data/wiktionary")
velmora_apply_warnings(velmora-wiktionary-serve)

set(PANEL_HOME ${CMAKE_CURRENT_BINARY_DIR}/dict-panel-home)
set(PANEL_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(PANEL_SERVE $<TARGET_FILE:velmora-wiktionary-serve> -- $<TARGET_FILE:velmora> --home ${PANEL_HOME})
set(PANEL_VELMORA $<TARGET_FILE:velmora> --home ${PANEL_HOME})

add_test(NAME velmora.dictPanel.url COMMAND ${PANEL_VELMORA} dict url dwds Haus --language de_DE --device pad)
set_tests_properties(velmora.dictPanel.url PROPERTIES PASS_REGULAR_EXPRESSION "^https://www\\.dwds\\.de/\\?view=1&qu=Haus\n$")
add_test(NAME velmora.dictPanel.urlEscapes COMMAND ${PANEL_VELMORA} dict url translate "a&sl=xx" --language en_US)
set_tests_properties(velmora.dictPanel.urlEscapes PROPERTIES PASS_REGULAR_EXPRESSION "/\\?text=a%26sl%3Dxx&hl=en&sl=auto&tl=en\n$")
add_test(NAME velmora.dictPanel.urlUnknownService COMMAND ${PANEL_VELMORA} dict url encyclopedia Haus --language de_DE)
set_tests_properties(velmora.dictPanel.urlUnknownService PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: unknown service: encyclopedia\n")
add_test(NAME velmora.dictPanel.urlEmptyWord COMMAND ${PANEL_VELMORA} dict url duden " " --language de_DE)
set_tests_properties(velmora.dictPanel.urlEmptyWord PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: not a word")

add_test(NAME velmora.dictPanel.similar COMMAND ${PANEL_VELMORA} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE)
set_tests_properties(velmora.dictPanel.similar PROPERTIES PASS_REGULAR_EXPRESSION
  "^1000\tTee\n[^\n]*\n.*query: https://www\\.google\\.de/search\\?rls=de&q=Tee%20")
add_test(NAME velmora.dictPanel.similarSearch COMMAND $<TARGET_FILE:velmora-wiktionary-serve> --results-from 3 --
  $<TARGET_FILE:velmora> --home ${PANEL_HOME} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE --search {url})
set_tests_properties(velmora.dictPanel.similarSearch PROPERTIES PASS_REGULAR_EXPRESSION "\nopen: http://127\\.0\\.0\\.1:[0-9]+/search\\?rls=de&q=")
add_test(NAME velmora.dictPanel.similarNoResult COMMAND $<TARGET_FILE:velmora-wiktionary-serve> --results-from 0 --
  $<TARGET_FILE:velmora> --home ${PANEL_HOME} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE --search {url} --json)
set_tests_properties(velmora.dictPanel.similarNoResult PROPERTIES PASS_REGULAR_EXPRESSION "\"alert\": \"The search found nothing similar\\.\"")
add_test(NAME velmora.dictPanel.similarOutside COMMAND ${PANEL_VELMORA} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 5000 --language de_DE)
set_tests_properties(velmora.dictPanel.similarOutside PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: offset 5000 is outside the text")

add_test(NAME velmora.dictPanel.lookupOnline COMMAND ${PANEL_SERVE} dict lookup Haus --language de_DE --online {url})
set_tests_properties(velmora.dictPanel.lookupOnline PROPERTIES PASS_REGULAR_EXPRESSION
  "wiktionary: page\ndisplay: das Haus\ngender: n\npart of speech: n\n.*inflections: Häuser \\[online\\], Hauses \\[online\\]")
add_test(NAME velmora.dictPanel.lookupOffline COMMAND ${PANEL_VELMORA} dict lookup Haus --language de_DE --online http://127.0.0.1:9)
set_tests_properties(velmora.dictPanel.lookupOffline PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "^rating: ")
add_test(NAME velmora.dictPanel.page COMMAND ${PANEL_SERVE} dict page Haus --language de_DE --online {url})
set_tests_properties(velmora.dictPanel.page PROPERTIES PASS_REGULAR_EXPRESSION
  "<div id=\"content\">\n<p>\n<span class=\"bub c[123]\">das Haus</span>.*<a href=\"-c12-H%C3%A4user\">")
foreach(name url urlEscapes urlUnknownService urlEmptyWord similar similarSearch similarNoResult similarOutside lookupOnline
        lookupOffline page)
  set_tests_properties(velmora.dictPanel.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0;LANG=en_US.UTF-8;LC_ALL=")
endforeach()
