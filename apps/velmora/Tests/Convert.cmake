# End-to-end checks of velmora convert, import and the readable extract.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(convert_data ${PROJECT_SOURCE_DIR}/Formats/Tests/data/extraction)
set(convert_home ${CMAKE_CURRENT_BINARY_DIR}/convert-home)
set(convert_out ${CMAKE_CURRENT_BINARY_DIR}/convert-out)
file(MAKE_DIRECTORY ${convert_out})
# A text with a character Windows-1252 lacks (a snowman).
file(WRITE ${convert_out}/snowman.txt "café ☃\n")
# A text that gives no clue to its language, and an English one.
file(WRITE ${convert_out}/figures.txt "2024 - 12 / 31 ☃\n")
file(WRITE ${convert_out}/notes.md "# Notes\n\nThe weather was fine this morning, and the children walked to school along the river.\n")
# RTF with a character the markup's writer stands in for an escaped "*" with:
# the import's text has the star, and so has the plain text.
file(WRITE ${convert_out}/escape.rtf "{\\rtf1\\ansi a\\u1?b}")

# name | arguments | what the output must show
set(convert_cases
  "docxToText|convert ${convert_data}/typical.docx --to txt|<<<Table #1 Begin>>>\n\\(#1\\|1\\|1\\): Cell one"
  "docToMarkup|convert ${convert_data}/typical.doc --to markup|Plain first paragraph\\."
  "rtfToHtmlTitled|convert ${convert_data}/typical.rtf --to html --title Typ|<title>Typ</title>"
  "pdfAsPlainTextWarns|convert ${convert_data}/typical-cairo.pdf --to txt -o ${convert_out}/cairo.txt --json|\"the app only previews pdf files"
  "odtJson|convert ${convert_data}/typical.odt --to enml -o ${convert_out}/typical.enml --json|\"format\": \"odt\""
  "textJsonEncoding|convert ${convert_out}/snowman.txt --to txt --encoding utf16 -o ${convert_out}/snowman16.txt --json|\"encodingName\": \"Unicode \\(UTF-8\\)\""
  "lossyReplaces|convert ${convert_out}/snowman.txt --to txt --encoding cp1252 --lossy|caf"
  "extractDocxReadable|extract ${convert_data}/typical.docx|\\(↦1\\)"
  "extractDocxRaw|extract --raw ${convert_data}/typical.docx|<w:t"
  "importDocx|import ${convert_data}/typical.docx|content type: 2 \\(styled text\\)"
  "importEpubAsStyledText|import --json ${convert_data}/pandoc-book.epub|\"contentType\": 2"
  "epubToText|convert ${convert_data}/pandoc-book.epub --to txt|One\nSome text of the book\\."
  "epubDefaultsNamed|convert ${convert_out}/notes.md --to epub -o ${convert_out}/notes.epub|^velmora: convert: default title \"notes\" \\(the input's base name\\)\nvelmora: convert: default language \"en\" \\(guessed from the text\\)\nvelmora: convert: default identifier \"urn:uuid:[0-9a-f]+-[0-9a-f]+-4[0-9a-f]+-[0-9a-f]+-[0-9a-f]+\" \\(new\\)\n$"
  "epubFieldsGiven|convert ${convert_out}/notes.md --to epub -o ${convert_out}/given.epub --title Given --language de --author Ann --identifier urn:isbn:123|^$"
  "htmlToText|convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/html_sample.html --to txt|Heading\nPlain bold and a note, x2\\.\n\t•\tfirst\n\t•\tsecond\n$"
  "rtfToText|convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/rtf_sample.rtf --to txt|Heading\nPlain bold and blue café, x2 marked\\.\n\t•\tfirst\n$"
  "rtfEscapeCharacterToText|convert ${convert_out}/escape.rtf --to txt|a\\*b$"
  "htmlToRtfAsTheEditorExports|convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/html_sample.html --to rtf|^{\\\\rtf1.*Plain \\\\b bold\\\\b0 "
)
foreach(case IN LISTS convert_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  list(GET parts 2 expected)
  separate_arguments(arguments)
  add_test(NAME velmora.convert.${name}
    COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora> "-DARGS=--home;${convert_home};${arguments}"
            -DSTATUS=0 "-DMATCH=${expected}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
  set_tests_properties(velmora.convert.${name} PROPERTIES RESOURCE_LOCK velmora-convert-home)
endforeach()

# A book's metadata taken on import becomes the stored export metadata, which
# later conversions would use: a home of its own.
add_test(NAME velmora.convert.importEpubTakesItsMetadataWhenAsked
  COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
          "-DARGS=--home;${convert_home}-metadata;import;--json;--metadata;yes;${convert_data}/pandoc-book.epub"
          -DSTATUS=0 "-DMATCH=\"metadata\": true" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)

# Exit statuses: unrepresentable characters 3, pdf or epub without -o 2, an
# unreadable input 1, a book whose language neither the options, the stored
# metadata nor the text give 1, a book that is no archive 1 (never its bytes
# read as text).
set(convert_exit_cases
  "unrepresentableFails|3|convert ${convert_out}/snowman.txt --to txt --encoding cp1252 -o ${convert_out}/never.txt"
  "epubWithoutLanguageClue|1|convert ${convert_out}/figures.txt --to epub -o ${convert_out}/never.epub"
  "epubNeedsOutput|2|convert ${convert_out}/snowman.txt --to epub"
  "pdfNeedsOutput|2|convert ${convert_out}/snowman.txt --to pdf"
  "missingInput|1|convert ${convert_out}/missing.txt --to txt"
  "importMissingFile|1|import ${convert_out}/missing.txt"
  "brokenBookFails|1|convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/preview/broken.epub --to txt -o ${convert_out}/never.txt"
)
foreach(case IN LISTS convert_exit_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 status)
  list(GET parts 2 arguments)
  separate_arguments(arguments)
  add_test(NAME velmora.convert.${name}
    COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora> "-DARGS=--home;${convert_home};${arguments}"
            -DSTATUS=${status} -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
  set_tests_properties(velmora.convert.${name} PROPERTIES RESOURCE_LOCK velmora-convert-home)
endforeach()
# No partial file is left by a refused conversion.
add_test(NAME velmora.convert.refusedLeavesNoFile COMMAND sh -c "test ! -e '${convert_out}/never.txt'")
set_tests_properties(velmora.convert.refusedLeavesNoFile PROPERTIES DEPENDS velmora.convert.unrepresentableFails)
# The given fields are the book's: read back from its package document.
add_test(NAME velmora.convert.epubFieldsReadBack COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
         "-DARGS=--home;${convert_home};epub;info;${convert_out}/given.epub;--json" -DSTATUS=0
         "-DMATCH=Creator\": \"Ann\".*Identifier\": \"urn:isbn:123\".*Language\": \"de\".*Title\": \"Given\"" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
set_tests_properties(velmora.convert.epubFieldsReadBack PROPERTIES DEPENDS velmora.convert.epubFieldsGiven RESOURCE_LOCK velmora-convert-home)
# Every format's input is opened once by a conversion (skipped without strace).
add_test(NAME velmora.convert.readsItsInputOnce
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/read-once.sh $<TARGET_FILE:velmora> ${convert_home}
          ${convert_data}/typical-cairo.pdf ${convert_data}/typical.docx ${convert_data}/typical.odt
          ${convert_data}/pandoc-book.epub ${convert_data}/typical.doc ${convert_data}/typical.rtf
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/html_sample.html ${convert_out}/snowman.txt)
set_tests_properties(velmora.convert.readsItsInputOnce PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK velmora-convert-home)
