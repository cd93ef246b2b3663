# End-to-end checks of velmora predict: completions on the word, next words
# one blank after it, the specials alone where no word qualifies, and the
# errors. The menu is the app's, beside the accessory bar: the phone's bar
# has its More button, so "…" (the dictionary panel) is among the specials.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(predict_home_dir ${CMAKE_CURRENT_BINARY_DIR}/predict-home)
set(predict_home "--home ${predict_home_dir}")
set(predict_db ${CMAKE_CURRENT_BINARY_DIR}/predict-databases)
set(predict_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(predict_with "--language en_US --databases ${predict_db}")

velmora_session(predict
  "reset|${CMAKE_COMMAND} -E rm -rf ${predict_home_dir} ${predict_db}"
  "databases|${CMAKE_COMMAND} -E make_directory ${predict_db}"
  "build|velmora ${predict_home} dict build --language en --words ${predict_data}/lookup_words.txt --thesaurus ${predict_data}/lookup_thesaurus.dat -o ${predict_db}/WordDB_EN.zvb"
  "tooLong|velmora ${predict_home} predict abcdefghijabcdefghijabcdefghijabcdefghijabcd ${predict_with}"
  "settingNotKept|velmora ${predict_home} settings get VLN_Settings_PredictionMenu"
  "offsetOutside|velmora ${predict_home} predict abc --at 9 ${predict_with}"
  "unknownLanguage|velmora ${predict_home} predict abc --language xx_YY"
  "damage|${CMAKE_COMMAND} -E copy ${predict_data}/lookup_letter.txt ${predict_db}/WordDB_EN.zvb"
  "damaged|velmora ${predict_home} predict house ${predict_with}")
# Texts with blanks go through the shell, on the session's databases before they are damaged.
set(VELMORA_PREDICT "$<TARGET_FILE:velmora> ${predict_home} predict")
foreach(check IN ITEMS
    "completions|'the hous'"
    "nextWords|'I like tea. I like coffee. You like '"
    "json|'the hous' --json"
    "wordStart|'the hous' --at 4"
    "empty|''"
    "stdin|- < ${predict_data}/lookup_letter.txt")
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  add_test(NAME velmora.predict.${name} COMMAND sh -c "${VELMORA_PREDICT} ${arguments} ${predict_with}")
  set_tests_properties(velmora.predict.${name} PROPERTIES DEPENDS velmora.predict.build RESOURCE_LOCK velmora-predict-home)
  set_property(TEST velmora.predict.damage APPEND PROPERTY DEPENDS velmora.predict.${name})
endforeach()
foreach(step IN ITEMS completions nextWords json wordStart empty stdin tooLong)
  set_tests_properties(velmora.predict.${step} PROPERTIES ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
endforeach()
set_tests_properties(velmora.predict.completions PROPERTIES PASS_REGULAR_EXPRESSION
  "^word: hous position: in-word\n(…[a-z]*\thous[a-z]*\n)*…e\thouse\n(…[a-z]*\thous[a-z]*\n)*Aa\n…\n[^\n]+\n$")
set_tests_properties(velmora.predict.nextWords PROPERTIES PASS_REGULAR_EXPRESSION
  "^word: like position: next-word\ncoffee\ntea\nAa\n…\n[^\n]+\n$")
set_tests_properties(velmora.predict.json PROPERTIES PASS_REGULAR_EXPRESSION
  "\"word\": \"hous\",\n  \"position\": \"in-word\",\n  \"items\": \\[\n    {\n      \"title\": \"…e\",\n      \"word\": \"house\",\n      \"kind\": \"word\"\n    },.*\"title\": \"Aa\",\n      \"word\": \"Aa\",\n      \"kind\": \"special\"")
set_tests_properties(velmora.predict.wordStart PROPERTIES PASS_REGULAR_EXPRESSION
  "^word: hous position: word-start\n.*\nAa\n←\n…\n[^\n]+\n$")
set_tests_properties(velmora.predict.empty PROPERTIES PASS_REGULAR_EXPRESSION "^word:  position: none\nAa\n…\n[^\n]+\n$")
set_tests_properties(velmora.predict.stdin PROPERTIES PASS_REGULAR_EXPRESSION "^word: [^\n]+ position: [a-z-]+\n")
set_tests_properties(velmora.predict.tooLong PROPERTIES PASS_REGULAR_EXPRESSION
  "^word: abcdefghijabcdefghijabcdefghijabcdefghijabcd position: in-word\nAa\n…\n[^\n]+\n$")
set_tests_properties(velmora.predict.settingNotKept PROPERTIES PASS_REGULAR_EXPRESSION "^false\n$")
set_tests_properties(velmora.predict.offsetOutside PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
  "velmora: offset 9 is outside the text \\(0 to 3\\)\n")
set_tests_properties(velmora.predict.unknownLanguage PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
  "velmora: unknown language: xx_YY\n")
set_tests_properties(velmora.predict.damaged PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
  "velmora: damaged word database: .*WordDB_EN.zvb\n")

# A tap on the edit menu with none shown fails its line.
set(predict_edit_home ${CMAKE_CURRENT_BINARY_DIR}/predict-edit-home)
add_test(NAME velmora.edit.predictionMenuTapWithoutMenuFails COMMAND sh -c
  "printf 'menu tap Aa\\n' | $<TARGET_FILE:velmora> --home ${predict_edit_home}-none edit ${predict_data}/lookup_letter.txt --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.predictionMenuTapWithoutMenuFails PROPERTIES PASS_REGULAR_EXPRESSION "line 1: no edit menu is shown")

# With the setting on, the menu comes up once the caret has rested past its
# delay and the word's lookup has finished, and a tap writes the completion.
set(predict_menu_dir ${CMAKE_CURRENT_BINARY_DIR}/predict-menu)
add_test(NAME velmora.edit.predictionMenuTapWritesTheCompletion COMMAND sh -c
  "rm -rf ${predict_menu_dir} && mkdir -p ${predict_menu_dir} && printf 'The quick brown fox jumps' > ${predict_menu_dir}/fox.txt && $<TARGET_FILE:velmora> --home ${predict_menu_dir}/home settings set VLN_Settings_PredictionMenu yes && printf 'caret end\\ntype  ov\\nwait 1.1\\ndump menu\\nmenu tap over⁺\\n' | $<TARGET_FILE:velmora> --home ${predict_menu_dir}/home edit ${predict_menu_dir}/fox.txt --steps -")
set_tests_properties(velmora.edit.predictionMenuTapWritesTheCompletion PROPERTIES
  ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE="
  PASS_REGULAR_EXPRESSION "\"visible\": true.*\"title\": \"over⁺\",\n *\"word\": \"over\".*The quick brown fox jumps over\n$")
