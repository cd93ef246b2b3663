# End-to-end checks of velmora edit: scripted editing sessions on a markup
# file and a plain text file, saving, and bad steps leaving the file alone;
# Return through the typing rules, the clipboard steps and the --as forms.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(EDIT_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(EDIT_WORK ${CMAKE_CURRENT_BINARY_DIR}/edit)
set(EDIT_HOME ${CMAKE_CURRENT_BINARY_DIR}/edit-home)
set(VELMORA_EDIT "$<TARGET_FILE:velmora> --home ${EDIT_HOME} edit")

# Bold a word with select + cmd+b: printed as markup.
add_test(NAME velmora.edit.boldsAWord COMMAND velmora --home ${EDIT_HOME} edit ${EDIT_DATA}/edit_sample.md
  --steps ${EDIT_DATA}/edit_bold_word.steps)
set_tests_properties(velmora.edit.boldsAWord PROPERTIES PASS_REGULAR_EXPRESSION "^Hello \\*\\*world\\*\\* and \\*more\\*\n\n<!--")
# Undo gives the document back byte for byte.
add_test(NAME velmora.edit.undoGivesTheDocumentBack COMMAND sh -c
  "${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps ${EDIT_DATA}/edit_bold_then_undo.steps | cmp - ${EDIT_DATA}/edit_sample.md")
# --json: the runs of "markup read" plus the selection; steps from stdin.
add_test(NAME velmora.edit.jsonHasRunsAndSelection COMMAND sh -c
  "printf 'select 6 5\\nkey cmd+b\\ncaret 3\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --json")
set_tests_properties(velmora.edit.jsonHasRunsAndSelection PROPERTIES PASS_REGULAR_EXPRESSION
  "\"location\": 6,[^}]*\"length\": 5,[^}]*\"bold\": true.*\"italic\": true.*\"selection\": {[^}]*\"location\": 3,[^}]*\"length\": 0")
# --json counts the laid-out lines of the editor, the empty last line included.
add_test(NAME velmora.edit.jsonCountsLines COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && printf 'one\\ntwo\\n' > ${EDIT_WORK}/lines.txt && printf 'caret end\\n' | ${VELMORA_EDIT} ${EDIT_WORK}/lines.txt --steps - --json")
set_tests_properties(velmora.edit.jsonCountsLines PROPERTIES PASS_REGULAR_EXPRESSION "\"lines\": 3")
# save writes what would be printed at that moment, with the app's byte-order
# mark for UTF-8; later steps change only the output.
add_test(NAME velmora.edit.saveWritesTheMarkup COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && cp ${EDIT_DATA}/edit_sample.md ${EDIT_WORK}/saved.md && ${VELMORA_EDIT} ${EDIT_WORK}/saved.md --steps ${EDIT_DATA}/edit_bold_and_save.steps > ${EDIT_WORK}/saved.out && test \"$(head -c 3 ${EDIT_WORK}/saved.md | od -An -tx1)\" = ' ef bb bf' && tail -c +4 ${EDIT_WORK}/saved.md | grep -q '^Hello \\*\\*world\\*\\* and \\*more\\*$' && ! grep -q 'more!' ${EDIT_WORK}/saved.md && grep -q 'more!' ${EDIT_WORK}/saved.out")
# A failing step exits 2 naming its line, and the file keeps its bytes.
add_test(NAME velmora.edit.badStepLeavesTheFileUnchanged COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && cp ${EDIT_DATA}/edit_sample.md ${EDIT_WORK}/bad.md && ${VELMORA_EDIT} ${EDIT_WORK}/bad.md --steps ${EDIT_DATA}/edit_bad_selection.steps 2> ${EDIT_WORK}/bad.err; test $? -eq 2 && grep -q 'line 2: selection 50+2 is outside the text (length 23)' ${EDIT_WORK}/bad.err && cmp ${EDIT_WORK}/bad.md ${EDIT_DATA}/edit_sample.md")
# A save before the failing line has happened.
add_test(NAME velmora.edit.saveBeforeAFailureStays COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && printf 'plain words' > ${EDIT_WORK}/plain.txt && ${VELMORA_EDIT} ${EDIT_WORK}/plain.txt --steps ${EDIT_DATA}/edit_save_then_fail.steps 2> ${EDIT_WORK}/plain.err; test $? -eq 2 && grep -q 'line 4: caret 999 is outside the text (length 17)' ${EDIT_WORK}/plain.err && test \"$(tail -c +4 ${EDIT_WORK}/plain.txt)\" = 'Saved plain words'")
# FILE is looked up in Documents first.
add_test(NAME velmora.edit.findsTheFileInDocuments COMMAND sh -c
  "mkdir -p ${EDIT_HOME}/Documents && printf 'in documents' > ${EDIT_HOME}/Documents/note.txt && printf 'caret end\\ntype !' | ${VELMORA_EDIT} note.txt --steps -")
set_tests_properties(velmora.edit.findsTheFileInDocuments PROPERTIES PASS_REGULAR_EXPRESSION "^in documents!")
# A file that cannot be read exits 1; a bad script is refused before anything runs.
add_test(NAME velmora.edit.unreadableFileExitsOne COMMAND sh -c
  "${VELMORA_EDIT} ${EDIT_WORK}/no_such_file.md; test $? -eq 1")
add_test(NAME velmora.edit.unknownStepExitsTwo COMMAND sh -c
  "printf 'type ok\\njump\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.unknownStepExitsTwo PROPERTIES PASS_REGULAR_EXPRESSION "line 2: unknown step \"jump\"")
set_tests_properties(velmora.edit.saveWritesTheMarkup velmora.edit.badStepLeavesTheFileUnchanged
  velmora.edit.saveBeforeAFailureStays PROPERTIES RESOURCE_LOCK velmora-edit-work)
# The editor's moves: cursor steps by word and sentence, select-unit; the
# selection lands where the accessory bar's panels would put it.
add_test(NAME velmora.edit.cursorAndSelectUnitSteps COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && printf 'One two. Three four.' > ${EDIT_WORK}/moves.txt && printf 'caret 0\\ncursor word-right\\ncursor word-right\\ncursor sentence-right\\ncursor left\\nselect-unit word\\n' | ${VELMORA_EDIT} ${EDIT_WORK}/moves.txt --steps - --json")
set_tests_properties(velmora.edit.cursorAndSelectUnitSteps PROPERTIES PASS_REGULAR_EXPRESSION
  "\"selection\": {[^}]*\"location\": 15,[^}]*\"length\": 4")
add_test(NAME velmora.edit.badCursorStepExitsTwo COMMAND sh -c
  "printf 'cursor sideways\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.badCursorStepExitsTwo PROPERTIES PASS_REGULAR_EXPRESSION "line 1: cursor needs one of left, right")
# Styles by script: bold and a yellow marker on "Hello", italic and underline
# on "world"; the saved markup reads back to those runs.
add_test(NAME velmora.edit.stylesReadBackFromTheSavedMarkup COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && cp ${EDIT_DATA}/edit_sample.md ${EDIT_WORK}/styled.md && printf 'select 0 5\\nstyle bold\\nmarker yellow\\nselect 6 5\\nstyle italic\\nstyle underline\\nsave\\n' | ${VELMORA_EDIT} ${EDIT_WORK}/styled.md --steps - > /dev/null && $<TARGET_FILE:velmora> --home ${EDIT_HOME} markup read ${EDIT_WORK}/styled.md")
set_tests_properties(velmora.edit.stylesReadBackFromTheSavedMarkup PROPERTIES PASS_REGULAR_EXPRESSION
  "\"location\": 0,[^}]*\"length\": 5,[^}]*\"bold\": true,[^}]*\"highlight\": \"yellow\".*\"location\": 6,[^}]*\"length\": 5,[^}]*\"italic\": true,[^}]*\"underline\": true")
# A list item and a ticked check box (the second return ends the list); a
# style on a caret styles only what is typed next.
add_test(NAME velmora.edit.listAndCheckBox COMMAND sh -c
  "printf 'caret 0\\nlist\\ncaret end\\ntype \\\\n\\\\n◻️ done\\ntap-char 23\\ncaret end\\nstyle bold\\ntype !\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --json")
set_tests_properties(velmora.edit.listAndCheckBox PROPERTIES PASS_REGULAR_EXPRESSION
  "\"text\": \"•\\\\tHello world and more\\\\n☑️ done!\".*\"list\": true.*\"location\": 30,[^}]*\"length\": 1,[^}]*\"bold\": true")
# Restyling at a new size or by a pinch keeps every run at its distance from
# the base: the markup stays the same.
add_test(NAME velmora.edit.fontSizeAndPinchKeepTheMarkup COMMAND sh -c
  "printf 'fontsize 30\\npinch 1.5\\nfontsize 0\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - | cmp - ${EDIT_DATA}/edit_sample.md")
add_test(NAME velmora.edit.badStyleStepsExitTwo COMMAND sh -c
  "printf 'style loud\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2 && printf 'fontsize big\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
# The typing rules answer Return: a list continues with a new bullet, a
# prefixed line repeats its prefix, and Return on an empty item ends either.
add_test(NAME velmora.edit.returnContinuesListsAndPrefixes COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && printf -- '- first' > ${EDIT_WORK}/prefix.txt && printf 'caret end\\nkey return\\ntype second\\nkey return\\nkey return\\ntype done\\n' | ${VELMORA_EDIT} ${EDIT_WORK}/prefix.txt --steps - && printf '\\n' && printf 'caret 0\\nlist\\ncaret end\\nkey return\\ntype two\\nkey return\\nkey return\\ntype end\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --as text")
set_tests_properties(velmora.edit.returnContinuesListsAndPrefixes PROPERTIES PASS_REGULAR_EXPRESSION
  "^- first\n- second\ndone\n•\tHello world and more\n•\ttwo\nend")
# Copy and paste inside the editor keep the styles (the private markup
# type); cut then paste moves styled text.
add_test(NAME velmora.edit.copyAndPasteKeepStyles COMMAND sh -c
  "printf 'select 6 5\\nkey cmd+b\\ncopy\\ncaret 0\\nmenu Paste\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - && printf 'select 16 4\\ncut\\ncaret 0\\nmenu Paste\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps -")
set_tests_properties(velmora.edit.copyAndPasteKeepStyles PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\*\\*world\\*\\*Hello \\*\\*world\\*\\* and \\*more\\*\n\n<!--[^\n]*-->\\*more\\*Hello world and \n")
# copy-all puts the whole text on the pasteboard: pasting it doubles the text.
add_test(NAME velmora.edit.copyAllThenPaste COMMAND sh -c
  "printf 'copy-all\\ncaret end\\nmenu Paste\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --as text")
set_tests_properties(velmora.edit.copyAllThenPaste PROPERTIES PASS_REGULAR_EXPRESSION "^Hello world and moreHello world and more")
add_test(NAME velmora.edit.copyWithoutSelectionExitsTwo COMMAND sh -c
  "printf 'caret 2\\ncopy\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - 2>&1 >/dev/null; test $? -eq 2")
set_tests_properties(velmora.edit.copyWithoutSelectionExitsTwo PROPERTIES PASS_REGULAR_EXPRESSION "line 2: the edit menu offers no \"Copy\" here")
# --as rtf: the fixed 16-entry colour table, a yellow marker as \cb7\highlight7.
add_test(NAME velmora.edit.asRTF COMMAND sh -c
  "printf 'select 0 5\\nmarker yellow\\n' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --as rtf")
set_tests_properties(velmora.edit.asRTF PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\{\\\\rtf1.*\\{\\\\colortbl;\\\\red0\\\\green0\\\\blue0;\\\\red0\\\\green0\\\\blue255;.*\\\\red192\\\\green192\\\\blue192;\\}.*\\\\cb7\\\\highlight7 Hello\\\\highlight0\\\\cb8  world")
# --as html and --as text; save writes the chosen form.
add_test(NAME velmora.edit.asHTMLAndTextSave COMMAND sh -c
  "mkdir -p ${EDIT_WORK} && cp ${EDIT_DATA}/edit_sample.md ${EDIT_WORK}/astext.md && printf 'save\\n' | ${VELMORA_EDIT} ${EDIT_WORK}/astext.md --steps - --as text > /dev/null && test \"$(cat ${EDIT_WORK}/astext.md)\" = 'Hello world and more' && printf '' | ${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --steps - --as html")
set_tests_properties(velmora.edit.asHTMLAndTextSave PROPERTIES PASS_REGULAR_EXPRESSION "<title>edit_sample</title>.*Hello world and <em>more</em>")
add_test(NAME velmora.edit.unknownFormIsRefused COMMAND sh -c
  "${VELMORA_EDIT} ${EDIT_DATA}/edit_sample.md --as pdf 2>&1; test $? -ne 0")
set_tests_properties(velmora.edit.unknownFormIsRefused PROPERTIES PASS_REGULAR_EXPRESSION "pdf")

# The session is a text page on the home's document store. A file of
# Documents is bound to the local storage: typing runs the quick save on the
# virtual clock (the backup copy has the text after "wait 2"), the page stays
# in the store for "velmora pages" (after the app's own first page), and the
# same page opens again next time.
set(EDIT_PAGES_HOME ${CMAKE_CURRENT_BINARY_DIR}/edit-pages-home)
set(VELMORA_PAGES_EDIT "$<TARGET_FILE:velmora> --home ${EDIT_PAGES_HOME}")
add_test(NAME velmora.edit.pageOfTheStoreWithQuickSave COMMAND sh -c
  "rm -rf ${EDIT_PAGES_HOME} && mkdir -p ${EDIT_PAGES_HOME}/Documents && printf 'first words' > ${EDIT_PAGES_HOME}/Documents/quick.txt && printf 'caret end\\ntype !\\nwait 2\\n' | ${VELMORA_PAGES_EDIT} edit quick.txt --steps - --json && grep -rq 'first words!' ${EDIT_PAGES_HOME}/Documents/Auto-Backups && printf 'caret end\\ntype ?\\n' | ${VELMORA_PAGES_EDIT} edit quick.txt --steps - > /dev/null && ${VELMORA_PAGES_EDIT} pages")
set_tests_properties(velmora.edit.pageOfTheStoreWithQuickSave PROPERTIES PASS_REGULAR_EXPRESSION
  "\"dirty\": true,[^}]*\"encoding\": 4\n}\n0\t[^\n]*\n1\tquick.txt\tDXStorageTypeLocal\tquick.txt\tdirty[^\n]*\n$")
# save ends the editing and uploads: a Windows-1252 file keeps its encoding
# while its text fits and becomes UTF-8 with its mark, never losing a
# character, when an emoji is typed; the document is clean after the upload.
add_test(NAME velmora.edit.saveKeepsEveryCharacter COMMAND sh -c
  "rm -rf ${EDIT_PAGES_HOME}-f3 && mkdir -p ${EDIT_PAGES_HOME}-f3/Documents && printf 'caf\\351' > ${EDIT_PAGES_HOME}-f3/Documents/latin.txt && printf 'caret end\\ntype s\\nsave\\n' | $<TARGET_FILE:velmora> --home ${EDIT_PAGES_HOME}-f3 edit latin.txt --steps - > /dev/null && test \"$(od -An -tx1 ${EDIT_PAGES_HOME}-f3/Documents/latin.txt)\" = ' 63 61 66 e9 73' && printf 'caret end\\ntype \\360\\237\\230\\200\\nsave\\n' | $<TARGET_FILE:velmora> --home ${EDIT_PAGES_HOME}-f3 edit latin.txt --steps - --json && od -An -tx1 ${EDIT_PAGES_HOME}-f3/Documents/latin.txt")
set_tests_properties(velmora.edit.saveKeepsEveryCharacter PROPERTIES PASS_REGULAR_EXPRESSION
  "\"dirty\": false,[^}]*\"encoding\": 4\n}\n ef bb bf 63 61 66 c3 a9 73 f0 9f 98 80")
set_tests_properties(velmora.edit.pageOfTheStoreWithQuickSave velmora.edit.saveKeepsEveryCharacter PROPERTIES RESOURCE_LOCK velmora-edit-pages)
