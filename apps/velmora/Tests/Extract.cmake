# End-to-end checks of velmora extract: text of the document formats.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(extraction_data ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction)
add_test(NAME velmora.extractDoc COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical.doc)
set_tests_properties(velmora.extractDoc PROPERTIES PASS_REGULAR_EXPRESSION "Plain first paragraph\\.")
add_test(NAME velmora.extractDocxJson COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract --json ${extraction_data}/typical.docx)
set_tests_properties(velmora.extractDocxJson PROPERTIES PASS_REGULAR_EXPRESSION "\"format\": \"docx\"")
add_test(NAME velmora.extractRtf COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical-pandoc.rtf)
set_tests_properties(velmora.extractRtf PROPERTIES PASS_REGULAR_EXPRESSION "braces \\{\\} and back")
add_test(NAME velmora.extractPdfJson COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract --json ${extraction_data}/typical-cairo.pdf)
set_tests_properties(velmora.extractPdfJson PROPERTIES PASS_REGULAR_EXPRESSION "\"format\": \"pdf\"")
add_test(NAME velmora.extractUnknownFormatFails COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home extract ${extraction_data}/typical.fodt)
set_tests_properties(velmora.extractUnknownFormatFails PROPERTIES WILL_FAIL TRUE)
