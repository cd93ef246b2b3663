# End-to-end checks of velmora settings and of the app's start with service
# credentials: registered values and sources, changes through the settings
# screen with its dependent rules, refusals, resets, and no credential in
# any output or file of an app run.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(settings_home ${CMAKE_CURRENT_BINARY_DIR}/settings-home)
set(settings_credentials ${CMAKE_CURRENT_BINARY_DIR}/settings-credentials.json)
set(settings_output ${CMAKE_CURRENT_BINARY_DIR}/settings-output.txt)
set(settings_previous "")
# velmora_settings_step(NAME STATUS MATCH ARGS…): STATUS is 0 or failure; MATCH a regex of the output.
function(velmora_settings_step name status match)
  add_test(NAME velmora.settings.${name} COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
           "-DARGS=--home;${settings_home};${ARGN}" -DSTATUS=${status} "-DMATCH=${match}"
           -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
  set_tests_properties(velmora.settings.${name} PROPERTIES RESOURCE_LOCK velmora-settings-home ENVIRONMENT "VELMORA_CREDENTIALS=")
  if(settings_previous)
    set_tests_properties(velmora.settings.${name} PROPERTIES DEPENDS velmora.settings.${settings_previous})
  endif()
  set(settings_previous ${name} PARENT_SCOPE)
endfunction()

add_test(NAME velmora.settings.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${settings_home} ${settings_output})
set_tests_properties(velmora.settings.clean PROPERTIES RESOURCE_LOCK velmora-settings-home)
# The fixture holds fake values only; a copy private to its owner stands for the real file.
add_test(NAME velmora.settings.credentials COMMAND sh -c "cp \"$0\" \"$1\" && chmod 600 \"$1\""
         ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/settings_fake_credentials.json ${settings_credentials})
set_tests_properties(velmora.settings.credentials PROPERTIES RESOURCE_LOCK velmora-settings-home DEPENDS velmora.settings.clean)
set(settings_previous credentials)

velmora_settings_step(launch 0 "^version: ${PROJECT_VERSION} \\(1\\)\nhome: " --credentials ${settings_credentials} launch --folders)
velmora_settings_step(listDefaults 0 "VLN_Settings_ColorTheme = 3 \\(default\\)\nVLN_Settings_DarkTheme = 0 \\(default\\)" settings list)
velmora_settings_step(listJson 0
  "^\\[\\{\"key\":\"VLN_Settings_AllowFontSizePinching\",\"source\":\"default\",\"type\":\"bool\",\"value\":true\\},"
  settings list --json)
velmora_settings_step(getTheme 0 "^3\n$" settings get VLN_Settings_ColorTheme)
velmora_settings_step(getFace 0 "^\"HelveticaNeue\"\n$" settings get VLN_Settings_FontFace)
velmora_settings_step(getUnknown failure "^velmora: settings: unknown key VLN_Settings_Nope\n$" settings get VLN_Settings_Nope)
# The prediction menu and autocorrection exclude each other: the screen's rule runs.
velmora_settings_step(setPrediction 0 "^$" settings set VLN_Settings_PredictionMenu yes)
velmora_settings_step(autocorrectOff 0 "^false\n$" settings get VLN_Settings_AutoCorrect)
velmora_settings_step(listUser 0 "VLN_Settings_PredictionMenu = true \\(user\\)" settings list)
velmora_settings_step(setPasscodeRefused failure
  "^velmora: settings: VLN_Settings_Pass_AutoLock belongs to the app lock: use velmora lock\n$"
  settings set VLN_Settings_Pass_AutoLock 1)
velmora_settings_step(setWrongKind failure "^velmora: settings: VLN_Settings_FontSize takes an integer\n$"
  settings set VLN_Settings_FontSize big)
velmora_settings_step(setUnknown failure "^velmora: settings: unknown key Nope\n$" settings set Nope 1)
velmora_settings_step(reset 0 "^$" settings reset VLN_Settings_PredictionMenu)
velmora_settings_step(listReset 0 "VLN_Settings_PredictionMenu = false \\(default\\)" settings list)
velmora_settings_step(credentialsRefused failure "velmora: credentials: .*may be read by others: make it 0600"
  --credentials ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/settings_fake_credentials.json launch)

# An app run with the credentials: nothing it prints or stores holds them.
add_test(NAME velmora.settings.credentialRun COMMAND sh -c
  "\"$0\" --home \"$1\" --credentials \"$2\" launch > \"$3\" 2>&1 && \"$0\" --home \"$1\" settings list --json >> \"$3\" 2>&1"
  $<TARGET_FILE:velmora> ${settings_home} ${settings_credentials} ${settings_output})
add_test(NAME velmora.settings.noCredentialAnywhere COMMAND sh -c
  "! grep -r -a -e fakeboxclientidZ3Q8 -e fakeboxsecretQ7Z9 -e fakedropboxkey1 -e fakedropboxsec1 \"$0\" \"$1\""
  ${settings_home} ${settings_output})
foreach(step credentialRun noCredentialAnywhere)
  set_tests_properties(velmora.settings.${step} PROPERTIES RESOURCE_LOCK velmora-settings-home DEPENDS velmora.settings.${settings_previous})
  set(settings_previous ${step})
endforeach()
