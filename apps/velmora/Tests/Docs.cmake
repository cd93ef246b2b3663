# The documentation says what velmora does: the README's tour run on a fresh
# home (under a WebDAV server for its storage part), every example script of
# the step language's page, every example of the help pages, a page for
# every command and a command for every page, the README's command list and
# the manual page.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(docs_check python3 ${PROJECT_SOURCE_DIR}/scripts/check-docs)
add_test(NAME velmora.docs.readmeTour
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/docs-tour-apache -- ${docs_check} tour $<TARGET_FILE:velmora>
          ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_BINARY_DIR}/docs-tour
          ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction/typical.docx=report.docx)
# The tour looks a word up in the English word database beside the program,
# which the build makes only on demand (the worddbs target). This step makes
# it with the programs as built, and does nothing once it is newer than they
# and its sources: asking the build for it would relink an out-of-date
# velmora under the tests running beside it.
get_property(docs_worddb_en GLOBAL PROPERTY VELMORA_WORDDB_EN_FILE)
get_property(docs_worddb_args GLOBAL PROPERTY VELMORA_WORDDB_EN_ARGS)
get_property(docs_worddb_sources GLOBAL PROPERTY VELMORA_WORDDB_EN_SOURCES)
list(JOIN docs_worddb_args "|" docs_worddb_args)
list(APPEND docs_worddb_sources $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-app> $<TARGET_FILE:velmora-lean>)
list(JOIN docs_worddb_sources "|" docs_worddb_sources)
add_test(NAME velmora.docs.tourWordDatabase
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${docs_worddb_en} "-DINPUTS=${docs_worddb_sources}"
          "-DCOMMAND=$<TARGET_FILE:velmora>|${docs_worddb_args}" -P ${PROJECT_SOURCE_DIR}/cmake/RunIfStale.cmake)
set_tests_properties(velmora.docs.tourWordDatabase PROPERTIES FIXTURES_SETUP velmora-docs-worddb TIMEOUT 600)
set_tests_properties(velmora.docs.readmeTour PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_REQUIRED velmora-docs-worddb)
add_test(NAME velmora.docs.stepLanguageExamples
  COMMAND ${docs_check} steps $<TARGET_FILE:velmora> ${PROJECT_SOURCE_DIR}/docs/step-language.md
          ${CMAKE_CURRENT_BINARY_DIR}/docs-steps)
# Every example of every help page, each on a fresh home, under a WebDAV
# server for the storage examples.
add_test(NAME velmora.docs.helpExamples
  COMMAND velmora-dav-serve ${CMAKE_CURRENT_BINARY_DIR}/docs-examples-apache -- ${docs_check} examples $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_SOURCE_DIR}/help ${CMAKE_CURRENT_BINARY_DIR}/docs-examples
          ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction/typical.docx=report.docx)
set_tests_properties(velmora.docs.helpExamples PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME velmora.docs.everyCommandHasAPage
  COMMAND ${docs_check} pages $<TARGET_FILE:velmora> ${CMAKE_CURRENT_SOURCE_DIR}/help)
add_test(NAME velmora.docs.readmeCommandList
  COMMAND ${docs_check} list $<TARGET_FILE:velmora> ${PROJECT_SOURCE_DIR}/README.md)
# The generated page reads as a manual page; an unknown name is an error.
add_test(NAME velmora.docs.manPageReads
  COMMAND sh -c "MANWIDTH=100 man -l '$<TARGET_FILE_DIR:velmora>/velmora.1' | grep -q 'Documents and formats' && grep -c '^\\.SS ' '$<TARGET_FILE_DIR:velmora>/velmora.1'")
set_tests_properties(velmora.docs.manPageReads PROPERTIES PASS_REGULAR_EXPRESSION "^[1-9][0-9]\n")
add_test(NAME velmora.docs.unknownHelpFails COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora> "-DARGS=help;no-such-command"
         -DSTATUS=1 "-DMATCH=^velmora: no help for no-such-command" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
