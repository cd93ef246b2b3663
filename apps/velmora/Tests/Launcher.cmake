# The launcher in front of velmora-app, velmora-lean and velmora-quick: tunables, arguments,
# which program a command line reaches, a missing app.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.launcher COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/launcher.sh
  $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/launcher-check)
set_tests_properties(velmora.launcher PROPERTIES PASS_REGULAR_EXPRESSION "^launcher passes everything on\n$")
# The launcher answers a bare --version itself, with the host's own line.
add_test(NAME velmora.launcherVersionIsTheHosts COMMAND sh -c
  "launcher=$(\"$0\" --version) && lean=$(\"$1\" --version) && app=$(\"$2\" --version) && [ \"$launcher\" = \"$lean\" ] && [ \"$launcher\" = \"$app\" ] && echo \"same: $launcher\""
  $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-lean> $<TARGET_FILE:velmora-app>)
set_tests_properties(velmora.launcherVersionIsTheHosts PROPERTIES PASS_REGULAR_EXPRESSION "^same: velmora [0-9]+\\.[0-9]+\\.[0-9]+\n$")
# The lean program starts without the drawing libraries (cairo and the X
# client libraries it pulls in, pango) and without those its features load
# on first use (spelling, hyphenation, encoding guesses, JPEG pictures,
# books): the loader lists what it would load.
add_test(NAME velmora.leanLoadsNoDrawingLibraries COMMAND env LD_TRACE_LOADED_OBJECTS=1 $<TARGET_FILE:velmora-lean>)
set_tests_properties(velmora.leanLoadsNoDrawingLibraries PROPERTIES PASS_REGULAR_EXPRESSION "libc\\.so"
  FAIL_REGULAR_EXPRESSION "libcairo|libX11|libxcb|libfontconfig|libpango|libhunspell|libhyphen|libuchardet|libjpeg|libexpat")
# Where the program carries the C++ runtime, ICU and zlib in itself, a start
# maps none of them.
get_target_property(velmora_lean_carries_runtime velmora-lean VELMORA_CARRIES_RUNTIME)
if(velmora_lean_carries_runtime)
  add_test(NAME velmora.leanLinksItsRuntimeIn COMMAND env LD_TRACE_LOADED_OBJECTS=1 $<TARGET_FILE:velmora-lean>)
  set_tests_properties(velmora.leanLinksItsRuntimeIn PROPERTIES PASS_REGULAR_EXPRESSION "libc\\.so"
    FAIL_REGULAR_EXPRESSION "libstdc\\+\\+|libgcc_s|libicu|libminizip|libz\\.so")
endif()
# Its commands map no library loaded on first use that they do not use: no
# crypto library (the security layer loads libsodium and libcrypto), no XML
# parser (the readers of HTML, ODT and WebDAV answers load it) and no SQLite
# (the object store loads it), checked in the loader's record of each run.
add_test(NAME velmora.leanMapsNoCryptoLibraries COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lean-libraries.sh
  $<TARGET_FILE:velmora-lean> ${CMAKE_CURRENT_BINARY_DIR}/lean-libraries-home
  ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share/letter.txt ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction/typical.doc
  ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/html_sample.html)
set_tests_properties(velmora.leanMapsNoCryptoLibraries PROPERTIES PASS_REGULAR_EXPRESSION "^lean commands map no library they do not use\n$")
# The quick program (markup html, text decode) answers every command line as
# the lean program does, handing it those it does not read itself.
add_test(NAME velmora.quickAnswersAsTheLean COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/quick-is-lean.sh
  $<TARGET_FILE:velmora-quick> $<TARGET_FILE:velmora-lean> ${CMAKE_CURRENT_BINARY_DIR}/quick-is-lean
  ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/styled_sample.md)
set_tests_properties(velmora.quickAnswersAsTheLean PROPERTIES PASS_REGULAR_EXPRESSION "^the quick program answers as the lean program\n$")
