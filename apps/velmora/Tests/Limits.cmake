# End-to-end checks that every download and every result keeps within its
# limit, and that a refusal leaves nothing behind.

# A server that lists a file without a size and sends it without end: the
# WebDAV and ownCloud downloads stop at the download limit (set low through
# the setting) and, on a small home, short of its free space (a tmpfs the
# script mounts: root only, else skipped).
add_test(NAME velmora.limits.downloads
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/limits-downloads-dav --lying-length -- sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/download-limits-session.sh
          $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/limits-downloads-home /dev/null)
set_tests_properties(velmora.limits.downloads PROPERTIES PASS_REGULAR_EXPRESSION "download limits session passed"
                     SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "VELMORA_LOG=0")

# `text replace` refuses a result past 64 MB by the size it would write, the
# replacement in each hit's letter case (which may be longer) counted.
add_test(NAME velmora.limits.replaceResult
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/replace-limit-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/limits-replace-home)
set_tests_properties(velmora.limits.replaceResult PROPERTIES PASS_REGULAR_EXPRESSION "replace limit session passed" ENVIRONMENT "VELMORA_LOG=0")

# A refused handing over leaves nothing in Documents or its Inbox: a file
# larger than the app opens, a package whose TXT.rtf is a link.
add_test(NAME velmora.limits.inboxRefusals
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/inbox-refusals.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/limits-inbox-home)
set_tests_properties(velmora.limits.inboxRefusals PROPERTIES PASS_REGULAR_EXPRESSION "inbox refusals passed" ENVIRONMENT "VELMORA_LOG=0")
