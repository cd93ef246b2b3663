# End-to-end checks of the app group: a text queued as the share extension
# does becomes a page at the next launch, an appended one joins the current
# text after a blank line, the queue is empty afterwards, and the widget
# records list the open text pages; the review prompt's check on a first run.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(appgroup_home ${CMAKE_CURRENT_BINARY_DIR}/appgroup-home)
set(appgroup_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${appgroup_home}"
  # The first run answers the one-time notice about the system search.
  "firstLaunch|velmora --home ${appgroup_home} launch"
  "queueEmpty|velmora --home ${appgroup_home} share queue"
  "addNew|velmora --home ${appgroup_home} share add --new --title Greeting Hello"
  "queueWaiting|velmora --home ${appgroup_home} share queue"
  "launchShowsShared|velmora --home ${appgroup_home} launch"
  "queueConsumed|velmora --home ${appgroup_home} share queue --json"
  "widgets|velmora --home ${appgroup_home} widgets"
  "addAppend|velmora --home ${appgroup_home} share add --append World"
  "launchAppended|velmora --home ${appgroup_home} launch"
  "addNeedsKind|velmora --home ${appgroup_home} share add Hello"
  "reviewFirstRun|velmora --home ${appgroup_home} review status --assume-online")
velmora_quiet_session(appgroup ${appgroup_steps})
set_tests_properties(velmora.appgroup.queueEmpty PROPERTIES PASS_REGULAR_EXPRESSION "^\\(no items\\)\n$")
set_tests_properties(velmora.appgroup.queueWaiting PROPERTIES PASS_REGULAR_EXPRESSION "Z new \\[Greeting\\]: Hello\n$")
set_tests_properties(velmora.appgroup.launchShowsShared PROPERTIES PASS_REGULAR_EXPRESSION "\\* 1: [^\n]+ \\(text\\)\n.*---\nHello\n")
set_tests_properties(velmora.appgroup.queueConsumed PROPERTIES PASS_REGULAR_EXPRESSION "\"items\": \\[\\]")
set_tests_properties(velmora.appgroup.widgets PROPERTIES PASS_REGULAR_EXPRESSION
  "documents: [0-9]+\n.* \\{0, 0\\} \\(Auto-Backups/[^)]+\\)\n.*: Hello\n")
set_tests_properties(velmora.appgroup.launchAppended PROPERTIES PASS_REGULAR_EXPRESSION "---\nHello\n\nWorld\n")
set_tests_properties(velmora.appgroup.addNeedsKind PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.appgroup.reviewFirstRun PROPERTIES PASS_REGULAR_EXPRESSION "launches: [0-9]+\n.*would-ask no \\(build-age\\)\n")
