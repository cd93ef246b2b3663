# End-to-end checks of what other apps hand over: a file through
# Documents/Inbox (a second copy gets a free name), x-callback-url actions
# with their callbacks, a URL that would make the app copy a file outside
# the Inbox, a sign-in redirect no sign-in waits for, and a Home-screen
# quick action.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(inbox_home ${CMAKE_CURRENT_BINARY_DIR}/inbox-home)
set(inbox_file ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/handed_over_notes.txt)
set(inbox_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${inbox_home}"
  # The first run answers the one-time notice about the system search.
  "firstLaunch|velmora --home ${inbox_home} launch"
  "file|velmora --home ${inbox_home} inbox ${inbox_file} --from com.example.mail"
  "fileAgain|velmora --home ${inbox_home} inbox ${inbox_file} --json"
  "create|velmora --home ${inbox_home} url velmora://x-callback-url/create?text=Hi"
  "append|velmora --home ${inbox_home} url velmora://x-callback-url/append?text=%20there&x-success=caller://ok&ignoreSuccessURL=false"
  "pages|velmora --home ${inbox_home} pages"
  "unknownAction|velmora --home ${inbox_home} url velmora://x-callback-url/delete?x-error=caller://failed%3Fkeep%3D1"
  "selfCallback|velmora --home ${inbox_home} url velmora://x-callback-url/append?text=!&ignoreSuccessURL=no&x-success=velmora://create"
  "outsideInbox|velmora --home ${inbox_home} url file://${inbox_home}/Documents/handed_over_notes.txt"
  # A sign-in page's redirect with no sign-in of this run waiting for it.
  "boxRedirect|velmora --home ${inbox_home} url boxsdk-client://boxsdk?code=c&state=s"
  "dropboxRedirect|velmora --home ${inbox_home} url db-key://2/token?code=c&state=s"
  "shortcut|velmora --home ${inbox_home} shortcut new")
velmora_session(inbox ${inbox_steps})
foreach(step IN LISTS inbox_steps)
  string(REGEX REPLACE "\\|.*" "" name "${step}")
  set_tests_properties(velmora.inbox.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
endforeach()
set_tests_properties(velmora.inbox.file PROPERTIES PASS_REGULAR_EXPRESSION
  "^page 1 of 2: handed_over_notes.txt \\(text, local:/handed_over_notes.txt\\)\n---\nNotes from another app\n")
set_tests_properties(velmora.inbox.fileAgain PROPERTIES PASS_REGULAR_EXPRESSION "\"name\": \"handed_over_notes-1.txt\"")
set_tests_properties(velmora.inbox.create PROPERTIES PASS_REGULAR_EXPRESSION "^taken\nresult: success\n$")
set_tests_properties(velmora.inbox.append PROPERTIES PASS_REGULAR_EXPRESSION "^taken\nresult: success\nopened: caller://ok\n$")
set_tests_properties(velmora.inbox.pages PROPERTIES PASS_REGULAR_EXPRESSION "Untitled")
set_tests_properties(velmora.inbox.unknownAction PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
  "result: error 2: [^\n]*\nopened: caller://failed\\?errorCode=2&errorMessage=[^\n]*\n$")
set_tests_properties(velmora.inbox.selfCallback PROPERTIES PASS_REGULAR_EXPRESSION "^taken\nresult: success\n$")
set_tests_properties(velmora.inbox.outsideInbox PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "^declined\nresult: declined\n$")
foreach(name boxRedirect dropboxRedirect)
  set_tests_properties(velmora.inbox.${name} PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION
    "^taken\nresult: sign-in failed: no sign-in was under way in this run\n$")
endforeach()
set_tests_properties(velmora.inbox.shortcut PROPERTIES PASS_REGULAR_EXPRESSION "^ran: org.velmora.pindle.asi.newdocument\nfinished: asi.newdocument YES\n")

# A plain folder, a package, an Inbox linked out of the home and callbacks
# to script addresses: nothing lands outside the home or stays in the Inbox.
add_test(NAME velmora.inbox.guards
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/inbox-guards.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/inbox-guards-home)
set_tests_properties(velmora.inbox.guards PROPERTIES PASS_REGULAR_EXPRESSION "inbox guards passed" ENVIRONMENT "VELMORA_LOG=0")
# A home named relative to the working folder: handed-over files and file
# URLs into its Inbox open as with an absolute home.
add_test(NAME velmora.inbox.relativeHome
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/relative-home.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/inbox-relative-home)
set_tests_properties(velmora.inbox.relativeHome PROPERTIES PASS_REGULAR_EXPRESSION "relative home passed" ENVIRONMENT "VELMORA_LOG=0")
