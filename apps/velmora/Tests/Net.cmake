# End-to-end checks of velmora net against a loopback server started for each check.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_executable(velmora-loopback-serve Tests/LoopbackServe.cpp)
target_link_libraries(velmora-loopback-serve PRIVATE PlatformNetTesting)
velmora_program_include_root(velmora-loopback-serve)
velmora_apply_warnings(velmora-loopback-serve)

set(NET_HOME ${CMAKE_CURRENT_BINARY_DIR}/net-home)
set(NET_SERVE $<TARGET_FILE:velmora-loopback-serve> -- $<TARGET_FILE:velmora> --home ${NET_HOME})
add_test(NAME velmora.net.get COMMAND ${NET_SERVE} net get {url}/hello.txt)
set_tests_properties(velmora.net.get PROPERTIES PASS_REGULAR_EXPRESSION "^hello from loopback\n$")
add_test(NAME velmora.net.getJson COMMAND ${NET_SERVE} net get {url}/hello.txt -o ${NET_HOME}/hello.txt --json)
set_tests_properties(velmora.net.getJson PROPERTIES
  PASS_REGULAR_EXPRESSION "^\\{\"status\":200,\"bytes\":20,\"seconds\":[0-9.e-]+,\"contentType\":\"text/plain\"\\}")
add_test(NAME velmora.net.getMissing COMMAND ${NET_SERVE} net get {url}/missing -o ${NET_HOME}/missing.txt)
set_tests_properties(velmora.net.getMissing PROPERTIES
  PASS_REGULAR_EXPRESSION "^velmora: HTTP 404 from 127\\.0\\.0\\.1:[0-9]+/missing\n$")
# A body cut off mid-way fails, and leaves no partial file behind.
add_test(NAME velmora.net.getTruncated COMMAND sh -c
  "! \"$0\" \"$@\" && ! test -e ${NET_HOME}/half.bin" ${NET_SERVE} net get {url}/half -o ${NET_HOME}/half.bin)
# An endless body stops at the download limit (a setting) with a clear error
# and keeps nothing, neither the output nor the temporary file.
set(NET_LIMIT_HOME ${CMAKE_CURRENT_BINARY_DIR}/net-limit-home)
add_test(NAME velmora.net.getPastTheLimit COMMAND sh -c
  "rm -rf ${NET_LIMIT_HOME} && mkdir -p ${NET_LIMIT_HOME} && ! \"$0\" \"$@\" 2>${NET_LIMIT_HOME}/error && grep -q 'sent more than the download limit of 2 MB (--limit-mb, or the setting VLN_Settings_NetDownloadLimitMB); nothing was kept' ${NET_LIMIT_HOME}/error && ! test -e ${NET_LIMIT_HOME}/endless.bin && test -z \"$(ls ${NET_LIMIT_HOME}/tmp)\""
  $<TARGET_FILE:velmora-loopback-serve> -- $<TARGET_FILE:velmora> --home ${NET_LIMIT_HOME} net get {url}/endless --limit-mb 2 -o ${NET_LIMIT_HOME}/endless.bin)
# A temporary download left by a killed process goes at the next transfer.
set(NET_STALE_HOME ${CMAKE_CURRENT_BINARY_DIR}/net-stale-home)
add_test(NAME velmora.net.staleDownloadsGo COMMAND sh -c
  "rm -rf ${NET_STALE_HOME} && mkdir -p ${NET_STALE_HOME}/tmp && echo partial > ${NET_STALE_HOME}/tmp/download-Ab12Cd && touch -d '1 hour ago' ${NET_STALE_HOME}/tmp/download-Ab12Cd && \"$0\" \"$@\" >/dev/null && ! test -e ${NET_STALE_HOME}/tmp/download-Ab12Cd"
  $<TARGET_FILE:velmora-loopback-serve> -- $<TARGET_FILE:velmora> --home ${NET_STALE_HOME} net get {url}/hello.txt)
# A download killed with SIGKILL: the next command removes what it left in tmp.
add_test(NAME velmora.net.killedDownloadGoes COMMAND $<TARGET_FILE:velmora-loopback-serve> --
  sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/net-killed-download.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/net-killed-home {url})
set_tests_properties(velmora.net.killedDownloadGoes PROPERTIES PASS_REGULAR_EXPRESSION "killed net download passed")
add_test(NAME velmora.net.put COMMAND ${NET_SERVE} net put ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Net.cmake {url}/upload --json)
set_tests_properties(velmora.net.put PROPERTIES PASS_REGULAR_EXPRESSION "^\\{\"status\":201,\"bytes\":[1-9][0-9]*,")
add_test(NAME velmora.net.refusesOtherSchemes COMMAND velmora --home ${NET_HOME} net get file:///etc/passwd)
set_tests_properties(velmora.net.refusesOtherSchemes PROPERTIES PASS_REGULAR_EXPRESSION "only http and https")
# The request log lines go to stderr; these checks read stdout and the error line only.
foreach(name get getJson getMissing getTruncated getPastTheLimit staleDownloadsGo killedDownloadGoes put refusesOtherSchemes)
  set_tests_properties(velmora.net.${name} PROPERTIES ENVIRONMENT "VELMORA_LOG=0")
endforeach()
