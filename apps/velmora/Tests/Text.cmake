# End-to-end checks of velmora text: decoding, ranges, hyphenation and similar words.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# text: every encoding fixture decodes to its UTF-8 original
set(text_data ${PROJECT_SOURCE_DIR}/Toolkit/Text/Tests/data/encodings)
set(text_fixtures
  german_sentence german_paragraphs french_sentence french_paragraphs spanish_sentence spanish_paragraphs)
set(text_western_encodings utf8_bom utf16le utf16le_bom utf16be utf16be_bom windows1252 latin1 macroman)
foreach(fixture IN LISTS text_fixtures)
  foreach(encoding IN LISTS text_western_encodings)
    list(APPEND text_decode_cases ${fixture}.${encoding})
  endforeach()
endforeach()
list(APPEND text_decode_cases
  russian_sentence.windows1251 russian_paragraphs.windows1251 russian_sentence.koi8r russian_paragraphs.koi8r
  czech_sentence.windows1250 czech_paragraphs.windows1250 czech_sentence.utf16le_bom czech_paragraphs.utf16le_bom
  japanese_sentence.shiftjis japanese_paragraphs.shiftjis japanese_sentence.utf8_bom japanese_paragraphs.utf8_bom
  japanese_sentence.iso2022jp japanese_paragraphs.iso2022jp
  english_sentence.utf16le english_sentence.utf16be english_paragraphs.utf16le english_paragraphs.utf16be
  english_quotes.windows1252 english_quotes.macroman english_quotes.utf16le
  french_quotes.windows1252 french_quotes.macroman french_quotes.utf16le)
foreach(case IN LISTS text_decode_cases)
  string(REGEX REPLACE "\\..*$" "" original ${case})
  add_test(NAME velmora.text.decode.${case}
    COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
            "-DARGS=--home;${CMAKE_CURRENT_BINARY_DIR}/home;text;decode;${text_data}/${case}.txt"
            -DEXPECTED=${text_data}/${original}.txt -P ${PROJECT_SOURCE_DIR}/cmake/CheckOutput.cmake)
endforeach()
# UTF-8 and Windows Latin 1 files are written straight from their bytes:
# the same text as the whole decoding's, on line ends, marks and every byte.
add_test(NAME velmora.text.decodeStraightIsTheDecoding COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/text-decode-straight.sh
  $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/text-decode-straight)
set_tests_properties(velmora.text.decodeStraightIsTheDecoding PROPERTIES
  PASS_REGULAR_EXPRESSION "^decoded text written straight is the decoding\n$")
add_test(NAME velmora.text.decodeJSON
  COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text decode --json ${text_data}/german_sentence.macroman.txt)
set_tests_properties(velmora.text.decodeJSON PROPERTIES
  PASS_REGULAR_EXPRESSION "^\\{\"encoding\":30,\"name\":\"Western \\(Mac OS Roman\\)\",\"text\":\"Über die Brücke")
add_test(NAME velmora.text.decodeWindows1252QuotesJSON
  COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text decode --json ${text_data}/english_quotes.windows1252.txt)
set_tests_properties(velmora.text.decodeWindows1252QuotesJSON PROPERTIES
  PASS_REGULAR_EXPRESSION "^\\{\"encoding\":12,")
velmora_failing_check(velmora.text.decodeUndecodableFails 1 "^velmora: cannot decode [^\n]*/undecodable\\.bin: no encoding fits its bytes\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text decode ${PROJECT_SOURCE_DIR}/Toolkit/Text/Tests/data/undecodable.bin)
add_test(NAME velmora.text.ranges
  COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text ranges ${text_data}/german_paragraphs.txt --at 5)
set_tests_properties(velmora.text.ranges PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\{\"chapter\":\\{\"length\":335,\"location\":0\\},\"nearestWord\":\\{\"length\":3,\"location\":5\\},\"paragraph\":\\{\"length\":178,\"location\":0\\},\"sentence\":\\{\"length\":85,\"location\":0\\},\"word\":\\{\"length\":3,\"location\":5\\}\\}")
velmora_failing_check(velmora.text.rangesOutsideFails 1 "^velmora: range \\{9999, 0\\} is outside the text \\(length 70\\)\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text ranges ${text_data}/german_sentence.txt --at 9999)
add_test(NAME velmora.text.hyphenate
  COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text hyphenate hyphenation --locale en_US)
set_tests_properties(velmora.text.hyphenate PROPERTIES
  PASS_REGULAR_EXPRESSION "points: 2 6\nsyllables: hy phen ation")
velmora_failing_check(velmora.text.hyphenateUnknownLocaleFails 1 "^velmora: hyphenation is not offered for the locale xx_YY\n$"
  velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text hyphenate word --locale xx_YY)
add_test(NAME velmora.text.similar
  COMMAND velmora --home ${CMAKE_CURRENT_BINARY_DIR}/home text similar Philosophie Filosofi --language de)
set_tests_properties(velmora.text.similar PROPERTIES PASS_REGULAR_EXPRESSION "^100.00")
# A folder given as the file is a one-line error, never an abort.
foreach(command IN ITEMS "decode" "ranges;--at;0")
  string(REPLACE ";" "_" name "${command}")
  add_test(NAME velmora.text.folderRefused.${name} COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
           "-DARGS=--home;${CMAKE_CURRENT_BINARY_DIR}/home;text;${command};${CMAKE_CURRENT_SOURCE_DIR}/Tests"
           -DSTATUS=failure "-DMATCH=^velmora: cannot read [^\n]*\n$" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
endforeach()
