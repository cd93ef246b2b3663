# End-to-end checks of the root screen's flows in app runs, each session on
# a fresh home: a new page can be edited at once and the toolbar follows the
# page shown after a swipe; the page dots and VoiceOver's scroll move pages;
# Save As from the page overview writes its file.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(shell_home ${CMAKE_CURRENT_BINARY_DIR}/shell-flows-home)
set(shell_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(shell_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${shell_home}"
  "firstLaunch|velmora --home ${shell_home} launch"
  "newPageThenEdit|velmora --home ${shell_home} run ${shell_data}/shell_new_page_edit.steps"
  "typedOnTheNewPage|velmora --home ${shell_home} launch"
  "swipeBackDisablesEdit|velmora --home ${shell_home} run ${shell_data}/shell_swipe_back_edit.steps"
  "swipeForwardEnablesEdit|velmora --home ${shell_home} run ${shell_data}/shell_swipe_forward_edit.steps"
  "dotsAndVoiceOver|velmora --home ${shell_home} run ${shell_data}/shell_dots.steps"
  "dotsMovedPages|velmora --home ${shell_home} launch")
velmora_session(shellFlows ${shell_steps})
set_tests_properties(velmora.shellFlows.typedOnTheNewPage PROPERTIES PASS_REGULAR_EXPRESSION
  "\\* 1: Untitled 1 \\(text\\)\n.*---\nHello\n")
# The start page shows no text page: its Edit is disabled once the swipe has ended.
set_tests_properties(velmora.shellFlows.swipeBackDisablesEdit PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
  "shell_swipe_back_edit.steps:6: the toolbar button \"Edit\" takes no tap now")
# New page 2, then dot 0 twice (pages 1, 0), then VoiceOver to page 1.
set_tests_properties(velmora.shellFlows.dotsMovedPages PROPERTIES PASS_REGULAR_EXPRESSION
  "  0: Untitled \\(start\\)\n\\* 1: Untitled 1 \\(text\\)\n  2: Untitled 2 \\(text\\)\n")

set(shell_save_home ${CMAKE_CURRENT_BINARY_DIR}/shell-overview-save-home)
set(shell_save_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${shell_save_home}"
  "firstLaunch|velmora --home ${shell_save_home} launch"
  "folder|velmora --home ${shell_save_home} storage mkdir Letters"
  "saveFromOverview|velmora --home ${shell_save_home} run ${shell_data}/shell_overview_save.steps"
  "saved|velmora --home ${shell_save_home} storage cat Letters/Reply.txt")
velmora_session(shellOverviewSave ${shell_save_steps})
set_tests_properties(velmora.shellOverviewSave.saved PROPERTIES PASS_REGULAR_EXPRESSION "Dear friend")
foreach(step IN LISTS shell_steps)
  string(REGEX REPLACE "\\|.*" "" name "${step}")
  set_tests_properties(velmora.shellFlows.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
endforeach()
foreach(step IN LISTS shell_save_steps)
  string(REGEX REPLACE "\\|.*" "" name "${step}")
  set_tests_properties(velmora.shellOverviewSave.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
endforeach()
# No step of an app run aborts it: a step that cannot act fails with its line; every storage row of the open panel can be tapped.
add_test(NAME velmora.run.stepFailures
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/step-failures-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/step-failures-home)
set_tests_properties(velmora.run.stepFailures PROPERTIES PASS_REGULAR_EXPRESSION "step failures session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 240)
