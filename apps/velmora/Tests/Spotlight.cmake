# End-to-end checks of velmora spotlight: a session's open leaves the
# document in the system's index (the app run resigns active at its end),
# searches find it by text and name, typed operators are text, and a search
# result brings the page back while an unknown id shows the overview.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(spotlight_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/pages)
set(spotlight_home ${CMAKE_CURRENT_BINARY_DIR}/spotlight-home)
set(spotlight_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${spotlight_home}"
  "put|velmora --home ${spotlight_home} storage put ${spotlight_data}/letter.txt letter.txt"
  "open|velmora --home ${spotlight_home} open letter.txt"
  "list|velmora --home ${spotlight_home} spotlight list"
  "byName|velmora --home ${spotlight_home} spotlight search lett"
  "json|velmora --home ${spotlight_home} spotlight search letter --json"
  "operators|velmora --home ${spotlight_home} spotlight search title:lett*"
  "quotes|velmora --home ${spotlight_home} spotlight search NEAR(\"letter"
  "openResult|velmora --home ${spotlight_home} spotlight open org.velmora.pindle.local.Device//letter.txt"
  "openUnknown|velmora --home ${spotlight_home} spotlight open org.velmora.pindle.local.Device//lett")
velmora_quiet_session(spotlight ${spotlight_steps})
set_tests_properties(velmora.spotlight.list PROPERTIES PASS_REGULAR_EXPRESSION
  "org.velmora.pindle.global\torg.velmora.pindle.global.VelmoraHome\t[^\n]*\norg.velmora.pindle.local\torg.velmora.pindle.local.[^\n]*letter.txt\tletter.txt\n")
set_tests_properties(velmora.spotlight.byName PROPERTIES PASS_REGULAR_EXPRESSION "^org.velmora.pindle.local.[^\t]*letter.txt\tletter.txt\tText document on ")
set_tests_properties(velmora.spotlight.json PROPERTIES PASS_REGULAR_EXPRESSION "\"domain\": \"org.velmora.pindle.local\".*\"snippet\": ")
set_tests_properties(velmora.spotlight.operators velmora.spotlight.quotes PROPERTIES PASS_REGULAR_EXPRESSION "^$")
set_tests_properties(velmora.spotlight.openUnknown PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.spotlight.openResult PROPERTIES PASS_REGULAR_EXPRESSION "page [0-9]+ of [0-9]+: letter.txt")
set_tests_properties(velmora.spotlight.openUnknown PROPERTIES PASS_REGULAR_EXPRESSION "^overview\n$")
