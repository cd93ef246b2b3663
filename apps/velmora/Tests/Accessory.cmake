# End-to-end checks of the keyboard accessory bar in velmora edit sessions:
# panels opened and closed by bar and panel taps, the bar's layout by device
# and width, the hardware keyboard's push-up, and bad bar steps refused.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(BAR_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(BAR_HOME ${CMAKE_CURRENT_BINARY_DIR}/bar-home)
set(VELMORA_BAR "$<TARGET_FILE:velmora> --home ${BAR_HOME} edit")

# Open, hand over and close panels; the text still takes typing afterwards.
add_test(NAME velmora.edit.barOpensAndClosesPanels COMMAND sh -c
  "${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps ${BAR_DATA}/edit_bar_panels.steps --as text")
set_tests_properties(velmora.edit.barOpensAndClosesPanels PROPERTIES PASS_REGULAR_EXPRESSION
  "\"open_panel\": \"EDIT_CursorNav\".*\"open_panel\": \"EDIT_Dic\".*\"open_panel\": null,\n  \"popover\": null.*Hello world and more")
# A tablet in landscape shows all 19 items; with a hardware keyboard the
# cursor panel opens downwards and pushes the text up; closing undoes it.
add_test(NAME velmora.edit.barOnATabletWithAHardwareKeyboard COMMAND sh -c
  "printf 'rotate 1366x1024\\nkeyboard external\\nwait 0.3\\nbar tap cursor\\ndump bar\\nbar tap close\\ndump bar\\n' | ${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps - --device tablet | grep -c '\"kind\"'")
set_tests_properties(velmora.edit.barOnATabletWithAHardwareKeyboard PROPERTIES PASS_REGULAR_EXPRESSION "^38\n")
add_test(NAME velmora.edit.barPushUpIsUndoneAtTheClose COMMAND sh -c
  "printf 'rotate 1366x1024\\nkeyboard external\\nwait 0.3\\nbar tap cursor\\ndump bar\\nbar tap close\\ndump bar\\n' | ${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps - --device tablet")
set_tests_properties(velmora.edit.barPushUpIsUndoneAtTheClose PROPERTIES PASS_REGULAR_EXPRESSION
  "\"arrow\": \"down\".*\"external\": true.*\"constraint\": [1-9][0-9]*\n}.*\"popover\": null.*\"constraint\": 0\n}")
# A phone in portrait has no search button; a bad name or tag fails its line
# with exit 2 and the document keeps its bytes.
add_test(NAME velmora.edit.barWithoutTheButtonFails COMMAND sh -c
  "printf 'bar tap search\\n' | ${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.barWithoutTheButtonFails PROPERTIES PASS_REGULAR_EXPRESSION
  "line 1: the bar shows no search button at this width")
add_test(NAME velmora.edit.barUnknownNameFails COMMAND sh -c
  "printf 'type x\\nbar tap sideways\\n' | ${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.barUnknownNameFails PROPERTIES PASS_REGULAR_EXPRESSION "line 2: bar needs \"tap\"")
add_test(NAME velmora.edit.panelUnknownTagFails COMMAND sh -c
  "mkdir -p ${BAR_HOME} && cp ${BAR_DATA}/edit_sample.md ${BAR_HOME}/tag.md && printf 'bar tap cursor\\npanel tap 999\\nsave\\n' | ${VELMORA_BAR} ${BAR_HOME}/tag.md --steps - 2>&1 >/dev/null; test $? -eq 2 && cmp ${BAR_HOME}/tag.md ${BAR_DATA}/edit_sample.md && echo unchanged")
set_tests_properties(velmora.edit.panelUnknownTagFails PROPERTIES PASS_REGULAR_EXPRESSION "line 2: the open panel has no button with tag 999.*unchanged")
add_test(NAME velmora.edit.rotateNeedsASize COMMAND sh -c
  "printf 'rotate sideways\\n' | ${VELMORA_BAR} ${BAR_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.rotateNeedsASize PROPERTIES PASS_REGULAR_EXPRESSION "line 1: rotate needs a screen size")
# The style panel bolds the word at the caret and the cursor panel's sentence
# stepper moves the caret on; the saved file's markup shows the bold word.
add_test(NAME velmora.edit.panelsStyleAWordAndMoveBySentence COMMAND sh -c
  "mkdir -p ${BAR_HOME} && cp ${BAR_DATA}/panels_sample.md ${BAR_HOME}/panels.md && printf 'caret 5\\nbar tap style\\npanel tap 41\\ndump panel\\nbar tap cursor\\npanel step 22 up\\ndump panel\\nsave\\n' | ${VELMORA_BAR} ${BAR_HOME}/panels.md --steps - >/dev/null && cat ${BAR_HOME}/panels.md && printf 'caret 5\\nbar tap style\\npanel tap 41\\ndump panel\\nbar tap cursor\\npanel step 22 up\\ndump panel\\n' | ${VELMORA_BAR} ${BAR_DATA}/panels_sample.md --steps -")
set_tests_properties(velmora.edit.panelsStyleAWordAndMoveBySentence PROPERTIES PASS_REGULAR_EXPRESSION
  "One \\*\\*two\\*\\* three\\. Four five six\\.\n\n<!--.*\"name\": \"EDIT_Style\".*\"roi\": {\"location\": 4, \"length\": 3}.*\"bold\": true.*\"name\": \"EDIT_CursorNav\".*\"selection\": {\"location\": 14, \"length\": 0}")
# The cursor panel's slider in phases; a value past the end is clamped.
add_test(NAME velmora.edit.panelSliderDragsTheCaret COMMAND sh -c
  "printf 'caret 0\\nbar tap cursor\\npanel slide begin 3\\npanel slide to 900\\npanel slide end\\ndump panel\\n' | ${VELMORA_BAR} ${BAR_DATA}/panels_sample.md --steps - --json")
set_tests_properties(velmora.edit.panelSliderDragsTheCaret PROPERTIES PASS_REGULAR_EXPRESSION
  "\"mode\": 0,\n  \"slider\": {\"min\": [0-9]+, \"max\": [0-9]+, \"value\": 29.*\"selection\": {\"location\": 29, \"length\": 0}")
# A stepper tag the open panel lacks, or no open panel, fails its line and
# the document keeps its bytes.
add_test(NAME velmora.edit.panelBadStepperFails COMMAND sh -c
  "mkdir -p ${BAR_HOME} && cp ${BAR_DATA}/panels_sample.md ${BAR_HOME}/stepper.md && printf 'bar tap cursor\\npanel step 99 up\\nsave\\n' | ${VELMORA_BAR} ${BAR_HOME}/stepper.md --steps - 2>&1 >/dev/null; test $? -eq 2 && cmp ${BAR_HOME}/stepper.md ${BAR_DATA}/panels_sample.md && echo unchanged")
set_tests_properties(velmora.edit.panelBadStepperFails PROPERTIES PASS_REGULAR_EXPRESSION "line 2: the open panel has no stepper with tag 99.*unchanged")
add_test(NAME velmora.edit.dumpPanelNeedsAnOpenPanel COMMAND sh -c
  "printf 'type x\\ndump panel\\n' | ${VELMORA_BAR} ${BAR_DATA}/panels_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.dumpPanelNeedsAnOpenPanel PROPERTIES PASS_REGULAR_EXPRESSION "line 2: no panel is open")

# In an app run, the dictionary panel's next-unknown-word search that finds
# nothing rings the editor's bell, which the app ships.
set(BELL_HOME ${CMAKE_CURRENT_BINARY_DIR}/bell-home)
add_test(NAME velmora.run.nothingFoundRingsTheBell COMMAND sh -c
  "rm -rf ${BELL_HOME} && $<TARGET_FILE:velmora> --home ${BELL_HOME} launch >/dev/null && printf 'Hello world\\n' >${BELL_HOME}/Documents/known.txt && printf 'open known.txt\\ntap Edit\\ncaret 3\\nbar tap more\\npanel tap 130\\nwait 1\\npanel link next\\nwait 1\\ndump sounds\\n' | $<TARGET_FILE:velmora> --home ${BELL_HOME} run -")
set_tests_properties(velmora.run.nothingFoundRingsTheBell PROPERTIES PASS_REGULAR_EXPRESSION "sound: Bell.aif\n" ENVIRONMENT "VELMORA_LOG=0")
