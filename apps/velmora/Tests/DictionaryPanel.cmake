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
set(PANEL_VELMORA_ARGS "--home ${PANEL_HOME}")

add_test(NAME velmora.dictPanel.url COMMAND ${PANEL_VELMORA} dict url dwds Haus --language de_DE --device pad)
set_tests_properties(velmora.dictPanel.url PROPERTIES PASS_REGULAR_EXPRESSION "^https://www\\.dwds\\.de/\\?view=1&qu=Haus\n$")
add_test(NAME velmora.dictPanel.urlEscapes COMMAND ${PANEL_VELMORA} dict url translate "a&sl=xx" --language en_US)
set_tests_properties(velmora.dictPanel.urlEscapes PROPERTIES PASS_REGULAR_EXPRESSION "/\\?text=a%26sl%3Dxx&hl=en&sl=auto&tl=en\n$")

add_test(NAME velmora.dictPanel.similar COMMAND ${PANEL_VELMORA} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE)
set_tests_properties(velmora.dictPanel.similar PROPERTIES PASS_REGULAR_EXPRESSION
  "^1398\tgrüne Tee\n.*\n1000\tTee\n.*query: https://www\\.google\\.de/search\\?rls=de&q=%22gr%C3%BCne%20Tee%22%20")
add_test(NAME velmora.dictPanel.similarSearch COMMAND $<TARGET_FILE:velmora-wiktionary-serve> --results-from 3 --
  $<TARGET_FILE:velmora> --home ${PANEL_HOME} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE --search {url})
set_tests_properties(velmora.dictPanel.similarSearch PROPERTIES PASS_REGULAR_EXPRESSION "\nopen: http://127\\.0\\.0\\.1:[0-9]+/search\\?rls=de&q=")
add_test(NAME velmora.dictPanel.similarNoResult COMMAND $<TARGET_FILE:velmora-wiktionary-serve> --results-from 0 --
  $<TARGET_FILE:velmora> --home ${PANEL_HOME} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 12 --language de_DE --search {url} --json)
set_tests_properties(velmora.dictPanel.similarNoResult PROPERTIES PASS_REGULAR_EXPRESSION "\"alert\": \"The search found nothing similar\\.\"")

add_test(NAME velmora.dictPanel.lookupOnline COMMAND ${PANEL_SERVE} dict lookup Haus --language de_DE --online {url})
set_tests_properties(velmora.dictPanel.lookupOnline PROPERTIES PASS_REGULAR_EXPRESSION
  "wiktionary: page\ndisplay: das Haus\ngender: n\npart of speech: n\n.*inflections: Häuser \\[online\\], Hauses \\[online\\]")
add_test(NAME velmora.dictPanel.page COMMAND ${PANEL_SERVE} dict page Haus --language de_DE --online {url})
set_tests_properties(velmora.dictPanel.page PROPERTIES PASS_REGULAR_EXPRESSION
  "<div id=\"content\">\n<p>\n<span class=\"bub c[123]\">das Haus</span>.*<a href=\"-c12-H%C3%A4user\">")
foreach(name url urlEscapes similar similarSearch similarNoResult lookupOnline page)
  set_tests_properties(velmora.dictPanel.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0;LANG=en_US.UTF-8;LC_ALL=")
endforeach()

# Refusals: exit status and the error line, through the session steps.
velmora_session(dictPanelErrors
  "unknownService|velmora ${PANEL_VELMORA_ARGS} dict url encyclopedia Haus --language de_DE"
  "unknownLanguage|velmora ${PANEL_VELMORA_ARGS} dict url duden Haus --language xx_YY"
  "offsetOutside|velmora ${PANEL_VELMORA_ARGS} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 5000 --language de_DE"
  "noFillers|velmora ${PANEL_VELMORA_ARGS} dict similar ${PANEL_DATA}/similar_kitchen.txt --at 3 --language fr_FR"
  "offline|velmora ${PANEL_VELMORA_ARGS} dict lookup Haus --language de_DE --online http://127.0.0.1:9")
set_tests_properties(velmora.dictPanelErrors.unknownService PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: unknown service: encyclopedia\n")
set_tests_properties(velmora.dictPanelErrors.unknownLanguage PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: unknown language: xx_YY\n")
set_tests_properties(velmora.dictPanelErrors.offsetOutside PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: offset 5000 is outside the text")
set_tests_properties(velmora.dictPanelErrors.noFillers PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: find-similar has no filler list for fr_FR")
# The local result is printed; the unreachable host is one warning and exit 3.
set_tests_properties(velmora.dictPanelErrors.offline PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "could not be reached")
