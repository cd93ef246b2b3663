# End-to-end sessions of the assembled app: each step is one `velmora run` on
# the session's fresh home, with the real objects behind every seam (no
# fakes), and each crosses one seam between the subsystems.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(oneapp_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/oneapp)
set(oneapp_home ${CMAKE_CURRENT_BINARY_DIR}/oneapp-home)
velmora_quiet_session(oneapp
  "clean|${CMAKE_COMMAND} -E rm -rf ${oneapp_home}"
  "putNotes|velmora --home ${oneapp_home} storage put ${oneapp_data}/notes.txt notes.txt"
  "putEarlier|velmora --home ${oneapp_home} storage put ${oneapp_data}/earlier.txt earlier.txt"
  "putList|velmora --home ${oneapp_home} storage put ${oneapp_data}/list.txt list.txt"
  "putLater|velmora --home ${oneapp_home} storage put ${oneapp_data}/later.txt later.txt"
  "putStyled|velmora --home ${oneapp_home} storage put ${oneapp_data}/styled.md styled.md"
  "putTarget|velmora --home ${oneapp_home} storage put ${oneapp_data}/target.txt target.txt"
  # The text page forwards its changes to the bar: the open statistics panel counts the typed words.
  "statisticsFollowTyping|velmora --home ${oneapp_home} run ${oneapp_data}/stats.steps"
  # The cursor panel acts on the page's own editor: the caret the screen shows moved.
  "cursorPanelMovesTheCaret|velmora --home ${oneapp_home} run ${oneapp_data}/cursor.steps"
  # The editor's Command keys exist while the page is edited: Command-F shows the bar's search row (after the
  # one-time Replace hint of a fresh home), Command-D reaches the root, which opens the bar's dictionary panel.
  "commandKeysWhileEditing|velmora --home ${oneapp_home} run ${oneapp_data}/keys.steps"
  # A document opened and saved in one run feeds the user's corpus: its text as loaded and as saved.
  "corpusFromAnEarlierDocument|velmora --home ${oneapp_home} run ${oneapp_data}/corpus-earlier.steps"
  "corpusHoldsTheDocument|velmora --home ${oneapp_home} corpus show"
  # A later run's prediction menu offers the next word that only the earlier document holds.
  "predictionFromTheCorpus|velmora --home ${oneapp_home} run ${oneapp_data}/corpus-later.steps"
  # Styled text copied on one page and pasted on another keeps its styles, and the file gets them.
  "copyStylesAcrossPages|velmora --home ${oneapp_home} run ${oneapp_data}/copy-paste.steps"
  "pastedStylesSaved|velmora --home ${oneapp_home} storage cat target.txt"
  # The editor's paragraph style is the app's default: list items get its 38-point tab stops.
  "listTabStops|velmora --home ${oneapp_home} run ${oneapp_data}/list.steps"
  "plainParagraphStyle|velmora --home ${oneapp_home} run ${oneapp_data}/plain-paragraph.steps"
  "morePanelTitles|velmora --home ${oneapp_home} run ${oneapp_data}/more.steps")
set_tests_properties(velmora.oneapp.statisticsFollowTyping PROPERTIES PASS_REGULAR_EXPRESSION
  "\"words\": \"6\".*\"words\": \"8\"")
set_tests_properties(velmora.oneapp.cursorPanelMovesTheCaret PROPERTIES PASS_REGULAR_EXPRESSION
  "\"selection\": {\"location\": 14, \"length\": 0}.*VLNTextView: [^\n]*selection {14, 0}")
set_tests_properties(velmora.oneapp.commandKeysWhileEditing PROPERTIES PASS_REGULAR_EXPRESSION
  "\"shown\": true.*\"open_panel\": \"EDIT_Dic\"")
set_tests_properties(velmora.oneapp.corpusHoldsTheDocument PROPERTIES PASS_REGULAR_EXPRESSION
  "Our zephyrine lamp glows at night\\.\n")
set_tests_properties(velmora.oneapp.predictionFromTheCorpus PROPERTIES PASS_REGULAR_EXPRESSION
  "\"visible\": true,.*\"title\": \"glows\"")
set_tests_properties(velmora.oneapp.pastedStylesSaved PROPERTIES PASS_REGULAR_EXPRESSION
  "Pasted: Hello \\*\\*world\\*\\* and \\*more\\*\n")
set_tests_properties(velmora.oneapp.listTabStops PROPERTIES PASS_REGULAR_EXPRESSION
  "\"head_indent\": 38, \"default_tab_interval\": 38, \"tab_stops\": \\[38, 76, 114")
set_tests_properties(velmora.oneapp.plainParagraphStyle PROPERTIES PASS_REGULAR_EXPRESSION
  "\"first_line_indent\": 0, \"head_indent\": 0, \"default_tab_interval\": 38, \"tab_stops\": \\[38, 76")
set_tests_properties(velmora.oneapp.morePanelTitles PROPERTIES PASS_REGULAR_EXPRESSION
  "\"buttons\": \\[{\"tag\":130,\"title\":\"Dictionary\"},{\"tag\":131,\"title\":\"Statistics\"},{\"tag\":132,\"title\":\"Search\"}\\]")
