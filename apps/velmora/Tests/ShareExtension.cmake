# End-to-end checks of the share extension: the sheet queues a file's text as
# a new document and a text for the current one, the app turns them into a
# page and an appended paragraph at its next launches, and the queue is empty
# afterwards; a sibling edition's identifier writes its own suite, an unknown
# one nothing; an empty text and a file that is no UTF-8 are refused.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(shareext_home ${CMAKE_CURRENT_BINARY_DIR}/shareext-home)
set(shareext_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(shareext_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${shareext_home}"
  # The first run answers the one-time notice about the system search.
  "firstLaunch|velmora --home ${shareext_home} launch"
  "queueEmpty|velmora --home ${shareext_home} share-extension --queue"
  "shareFile|velmora --home ${shareext_home} share-extension --new-document ${shareext_data}/shared_note_utf8.txt"
  "queueListed|velmora --home ${shareext_home} share-extension --queue --json"
  "launchMakesPage|velmora --home ${shareext_home} launch"
  "queueConsumed|velmora --home ${shareext_home} share-extension --queue --json"
  "shareText|velmora --home ${shareext_home} share-extension World"
  "launchAppends|velmora --home ${shareext_home} launch"
  "sibling|velmora --home ${shareext_home} share-extension --bundle-id org.velmora.pindle.QW.ShareExtension Elsewhere"
  "siblingQueue|velmora --home ${shareext_home} share-extension --queue --bundle-id org.velmora.pindle.QW.ShareExtension"
  "unknownBundle|velmora --home ${shareext_home} share-extension --bundle-id com.example.Other Lost"
  "appQueueStillEmpty|velmora --home ${shareext_home} share-extension --queue --json"
  "notUTF8|velmora --home ${shareext_home} share-extension ${shareext_data}/shared_note_latin1.txt")
velmora_quiet_session(shareext ${shareext_steps})
set_tests_properties(velmora.shareext.queueEmpty PROPERTIES PASS_REGULAR_EXPRESSION "^\\(no records\\)\n$")
set_tests_properties(velmora.shareext.shareFile PROPERTIES PASS_REGULAR_EXPRESSION "^queued 1 record \\(configuration 1\\)\n$")
# "Shared from a file: Grüße\n" is 26 UTF-16 units.
set_tests_properties(velmora.shareext.queueListed PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\[\n  {\n    \"date\": \"[0-9-]+ [0-9:]+ \\+0000\",\n    \"configuration\": 1,\n    \"characters\": 26\n  }\n\\]\n$")
set_tests_properties(velmora.shareext.launchMakesPage PROPERTIES PASS_REGULAR_EXPRESSION "---\nShared from a file: Grüße\n$")
set_tests_properties(velmora.shareext.queueConsumed velmora.shareext.appQueueStillEmpty PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\\]\n$")
set_tests_properties(velmora.shareext.shareText PROPERTIES PASS_REGULAR_EXPRESSION "^queued 1 record \\(configuration 0\\)\n$")
set_tests_properties(velmora.shareext.launchAppends PROPERTIES PASS_REGULAR_EXPRESSION "---\nShared from a file: Grüße\n\n\nWorld\n$")
set_tests_properties(velmora.shareext.sibling PROPERTIES PASS_REGULAR_EXPRESSION "^queued 1 record \\(configuration 0\\)\n$")
set_tests_properties(velmora.shareext.siblingQueue PROPERTIES PASS_REGULAR_EXPRESSION "^[0-9-]+ [0-9:]+ \\+0000  configuration 0  9 characters\n$")
set_tests_properties(velmora.shareext.unknownBundle velmora.shareext.notUTF8 PROPERTIES WILL_FAIL TRUE)

# Text from stdin is queued; an empty one is refused with its message and exit status 1.
set(VELMORA_SHAREEXT "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/shareext-stdin-home share-extension")
add_test(NAME velmora.shareext.fromStdin COMMAND sh -c "rm -rf ${CMAKE_CURRENT_BINARY_DIR}/shareext-stdin-home && printf 'piped text' | VELMORA_LOG=0 ${VELMORA_SHAREEXT} - && VELMORA_LOG=0 ${VELMORA_SHAREEXT} --queue")
set_tests_properties(velmora.shareext.fromStdin PROPERTIES PASS_REGULAR_EXPRESSION
  "^queued 1 record \\(configuration 0\\)\n[^\n]+  configuration 0  10 characters\n$")
add_test(NAME velmora.shareext.nothingToShare COMMAND sh -c "printf '' | VELMORA_LOG=0 ${VELMORA_SHAREEXT} - 2>&1; echo status=$?")
set_tests_properties(velmora.shareext.nothingToShare PROPERTIES PASS_REGULAR_EXPRESSION "^velmora: nothing to share\nstatus=1\n$")
set_tests_properties(velmora.shareext.fromStdin velmora.shareext.nothingToShare PROPERTIES RESOURCE_LOCK velmora-shareext-stdin-home)
