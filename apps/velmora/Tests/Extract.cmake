# End-to-end checks of velmora extract: text of the document formats.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(extraction_data ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction)
add_test(NAME velmora.extractDoc COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical.doc)
set_tests_properties(velmora.extractDoc PROPERTIES PASS_REGULAR_EXPRESSION "Plain first paragraph\\.")
add_test(NAME velmora.extractDocxJson COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract --json ${extraction_data}/typical.docx)
set_tests_properties(velmora.extractDocxJson PROPERTIES PASS_REGULAR_EXPRESSION "\"format\": \"docx\"")
add_test(NAME velmora.extractOdtKeepsTextAfterInlineElements COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/links-notes-pretty.odt)
set_tests_properties(velmora.extractOdtKeepsTextAfterInlineElements PROPERTIES PASS_REGULAR_EXPRESSION "mind\\.1 Then the sentence goes on after the note mark\\.\nThe note body has its own words\\.")
add_test(NAME velmora.extractRtf COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical-pandoc.rtf)
set_tests_properties(velmora.extractRtf PROPERTIES PASS_REGULAR_EXPRESSION "braces \\{\\} and back")
add_test(NAME velmora.extractPdfJson COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract --json ${extraction_data}/typical-cairo.pdf)
set_tests_properties(velmora.extractPdfJson PROPERTIES PASS_REGULAR_EXPRESSION "\"format\": \"pdf\"")
velmora_failing_check(velmora.extractUnknownFormatFails 1
  "^velmora: [^\n]*/typical\\.fodt is missing, unreadable or not a DOC, DOCX, ODT, RTF or PDF file\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical.fodt)
add_test(NAME velmora.extractPdfHexStrings COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/hex-winansi.pdf)
set_tests_properties(velmora.extractPdfHexStrings PROPERTIES PASS_REGULAR_EXPRESSION "Hex strings read as text")
add_test(NAME velmora.extractPdfUnreadableWarns COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract --json ${extraction_data}/hex-cid.pdf)
set_tests_properties(velmora.extractPdfUnreadableWarns PROPERTIES PASS_REGULAR_EXPRESSION "\"warning\": \"the PDF's text could not be read\"")
add_test(NAME velmora.extractPdfThroughFontMaps COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/ligatures.pdf)
set_tests_properties(velmora.extractPdfThroughFontMaps PROPERTIES PASS_REGULAR_EXPRESSION "The office staff filed a flawless affidavit\\.")
