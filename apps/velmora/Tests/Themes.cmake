# End-to-end checks of velmora themes: the five themes with the one the
# settings pick for a light or dark appearance, following settings changes,
# a theme's values in declaration order, unknown IDs and the log of a switch.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(themes_home ${CMAKE_CURRENT_BINARY_DIR}/themes-home)
set(themes_previous "")
# velmora_themes_step(NAME STATUS MATCH ARGS…): STATUS is 0 or failure; MATCH a regex of the output.
function(velmora_themes_step name status match)
  add_test(NAME velmora.themes.${name} COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
           "-DARGS=--home;${themes_home};${ARGN}" -DSTATUS=${status} "-DMATCH=${match}"
           -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
  set_tests_properties(velmora.themes.${name} PROPERTIES RESOURCE_LOCK velmora-themes-home)
  if(themes_previous)
    set_tests_properties(velmora.themes.${name} PROPERTIES DEPENDS velmora.themes.${themes_previous})
  endif()
  set(themes_previous ${name} PARENT_SCOPE)
endfunction()

add_test(NAME velmora.themes.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${themes_home})
set_tests_properties(velmora.themes.clean PROPERTIES RESOURCE_LOCK velmora-themes-home)
set(themes_previous clean)

# Blueberry is the registered default, in both appearances while no dark theme is set.
velmora_themes_step(listDefault 0 "^  0 Default\n  1 Dark\n  2 Sepia\n\\* 3 Blueberry\n  4 GreenParrot\n$" themes)
velmora_themes_step(listDefaultDark 0 "^  0 Default\n  1 Dark\n  2 Sepia\n\\* 3 Blueberry\n" themes --appearance dark)
velmora_themes_step(setLight 0 "^$" settings set VLN_Settings_ColorTheme 2)
velmora_themes_step(followsSetting 0 "\n\\* 2 Sepia\n" themes)
velmora_themes_step(setDark 0 "^$" settings set VLN_Settings_DarkTheme 1)
velmora_themes_step(darkPicksDarkTheme 0 "\n\\* 1 Dark\n" themes --appearance dark)
velmora_themes_step(lightKeepsLightTheme 0 "\n\\* 2 Sepia\n" themes --appearance light)
velmora_themes_step(json 0
  "^\\{\"chosen\":\\{\"appearance\":\"dark\",\"colorTheme\":2,\"darkTheme\":1,\"id\":1\\},\"themes\":\\[\\{\"current\":false,\"id\":0,\"name\":\"Default\"\\},\\{\"current\":true,\"id\":1,\"name\":\"Dark\"\\},"
  themes --appearance dark --json)
velmora_themes_step(switchLogged 0 "### CHANGING COLOR THEME TO 1" log)
velmora_themes_step(badAppearance failure "appearance" themes --appearance dusk)
# A theme's 52 values in declaration order; shared colours and alpha replacements show.
velmora_themes_step(showDefault 0 "^pBackgroundTileImageTileVisibleSnowball YES\n(p[A-Za-z]+ [^\n]+\n)+pControlTintColor nil\n$" themes show 0)
velmora_themes_step(showGreenParrot 0
  "pTextViewBackgroundColor #B9DEB9FF\npTextViewKeyboardApperance 1\n.*pTableViewSeparatorColor #428A43FF\n.*pScrollbarFillColor #428A434D\n"
  themes show 4)
velmora_themes_step(showJson 0
  "^\\{\"id\":2,\"name\":\"Sepia\",\"properties\":\\[\\{\"name\":\"pBackgroundTileImageTileVisibleSnowball\",\"value\":\"NO\"\\},"
  themes show 2 --json)
velmora_themes_step(showUnknown failure "^velmora: themes: no theme with ID 9\n$" themes show 9)
velmora_themes_step(showNegative failure "^velmora: themes: no theme with ID -1\n$" themes show -1)
