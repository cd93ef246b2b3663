# End-to-end checks of the bar's editing-aid and character panels in velmora
# edit sessions: a sentence wrapped in „…“ and a letter accented through the
# panels and saved, the magic panel's undo state and quick share, the
# special characters' rows, and an entry the panel lacks refused.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(AIDS_HOME ${CMAKE_CURRENT_BINARY_DIR}/aids-home)
set(VELMORA_AIDS "$<TARGET_FILE:velmora> --home ${AIDS_HOME}")

# German and French active (the device's English, active by default, switched
# off): brackets „...“ stand at place 3, and é at place 6 of the accented
# letters (the shift key first on a phone).
add_test(NAME velmora.edit.panelsWrapASentenceAndAccentALetter COMMAND sh -c
  "rm -rf ${AIDS_HOME}/wrap && mkdir -p ${AIDS_HOME}/wrap && ${VELMORA_AIDS}/wrap settings set VLN_Settings_Lang_DE yes && ${VELMORA_AIDS}/wrap settings set VLN_Settings_Lang_FR yes && ${VELMORA_AIDS}/wrap settings set VLN_Settings_Lang_US no && printf 'Hallo Welt. Noch was.\\n' > ${AIDS_HOME}/wrap/a.md && printf 'caret 3\\nbar tap magic\\npanel tap 37\\npanel tap 3\\nselect 8 1\\nbar tap magic\\npanel tap 36\\ndump panel\\npanel tap 6\\nsave\\n' | ${VELMORA_AIDS}/wrap edit ${AIDS_HOME}/wrap/a.md --steps - >/dev/null && cat ${AIDS_HOME}/wrap/a.md")
set_tests_properties(velmora.edit.panelsWrapASentenceAndAccentALetter PROPERTIES PASS_REGULAR_EXPRESSION
  "„Hallo Wélt.“ Noch was.")

# Undo turns on with the first edit; quick share offers the word at the caret.
add_test(NAME velmora.edit.magicPanelUndoAndQuickShare COMMAND sh -c
  "rm -rf ${AIDS_HOME}/magic && mkdir -p ${AIDS_HOME}/magic && printf 'Hallo Welt.\\n' > ${AIDS_HOME}/magic/a.md && printf 'caret 2\\nbar tap magic\\ndump panel\\npanel tap 38\\ndump panel\\nbar tap magic\\npanel tap 30\\ndump panel\\n' | ${VELMORA_AIDS}/magic edit ${AIDS_HOME}/magic/a.md --steps -")
set_tests_properties(velmora.edit.magicPanelUndoAndQuickShare PROPERTIES PASS_REGULAR_EXPRESSION
  "\"undo_enabled\": false.*\"open\": false.*\"shared\": \\[\"Hallo\"\\].*\"undo_enabled\": true")

# A phone's special characters: four per row, 48 cells in 12 rows.
add_test(NAME velmora.edit.specialCharactersRows COMMAND sh -c
  "rm -rf ${AIDS_HOME}/special && mkdir -p ${AIDS_HOME}/special && printf 'Hallo\\n' > ${AIDS_HOME}/special/a.md && printf 'bar tap special\\ndump panel\\n' | ${VELMORA_AIDS}/special edit ${AIDS_HOME}/special/a.md --steps -")
set_tests_properties(velmora.edit.specialCharactersRows PROPERTIES PASS_REGULAR_EXPRESSION
  "\"per_row\": 4,\n  \"rows\": 12,\n  \"content_height\": 528")

add_test(NAME velmora.edit.panelEntryOutOfRangeFails COMMAND sh -c
  "rm -rf ${AIDS_HOME}/range && mkdir -p ${AIDS_HOME}/range && printf 'Hallo\\n' > ${AIDS_HOME}/range/a.md && printf 'bar tap special\\npanel tap 99\\n' | ${VELMORA_AIDS}/range edit ${AIDS_HOME}/range/a.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.panelEntryOutOfRangeFails PROPERTIES PASS_REGULAR_EXPRESSION
  "line 2: the open panel has no entry 99 \\(it has 48\\)")
