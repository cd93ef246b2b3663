# End-to-end checks of velmora enml (note markup read and write) and
# velmora text encode (the bytes saving writes).
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(ENML_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(ENML_HOME --home ${CMAKE_CURRENT_BINARY_DIR}/enml-home)
set(ENML_OUT ${CMAKE_CURRENT_BINARY_DIR}/enml-out)

add_test(NAME velmora.enmlReadEditableNote COMMAND velmora ${ENML_HOME} enml read ${ENML_DATA}/enml_editable.enml)
set_tests_properties(velmora.enmlReadEditableNote PROPERTIES PASS_REGULAR_EXPRESSION
  "\"text\": \"Shopping\\\\nBuy milk today\\\\n.*\"styleIsLossy\": false,[^}]*\"contentIsLossy\": false,[^}]*\"messages\": \\[\\],[^}]*\"markerColors\": {[^}]*\"#FF0000\": 3")
add_test(NAME velmora.enmlReadMediaIsLossy COMMAND velmora ${ENML_HOME} enml read ${ENML_DATA}/enml_media.enml)
set_tests_properties(velmora.enmlReadMediaIsLossy PROPERTIES PASS_REGULAR_EXPRESSION
  "\"contentIsLossy\": true,[^]]*\"Content is lossy: Found a media tag in the note!\",[^]]*\"Content is lossy: Found a table in the note!\"")
add_test(NAME velmora.enmlReadRefusesOtherFiles COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
         "-DARGS=--home;${CMAKE_CURRENT_BINARY_DIR}/enml-home;enml;read;${ENML_DATA}/enml_not_a_note.txt"
         -DSTATUS=failure "-DMATCH=^velmora: [^\n]*enml_not_a_note.txt is no ENML 2 note\n$" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
add_test(NAME velmora.enmlWriteGivesANote COMMAND velmora ${ENML_HOME} enml write ${ENML_DATA}/styled_sample.md)
set_tests_properties(velmora.enmlWriteGivesANote PROPERTIES PASS_REGULAR_EXPRESSION
  "^<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?><!DOCTYPE en-note SYSTEM \"[^\"]+\"><en-note>.*<strong>world</strong>.*<span style=\"font-size: 24pt;\">Title</span><br clear=\"none\" />.*</en-note>")

# text encode: refused characters, the encoding rules, and the bytes themselves.
add_test(NAME velmora.textEncodeRefusesMissingCharacters COMMAND sh -c
  "rm -f ${ENML_OUT}.refused; $<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/enml-home text encode ${ENML_DATA}/encode_cjk.txt --encoding cp1252 -o ${ENML_OUT}.refused 2>&1; status=$?; test $status -eq 3 && test ! -e ${ENML_OUT}.refused"
)
set_tests_properties(velmora.textEncodeRefusesMissingCharacters PROPERTIES PASS_REGULAR_EXPRESSION
  "^velmora: character U\\+4E2D at 24 has no form in [^\n]+\n$")
foreach(case IN ITEMS
    "LossyWindows1252|encode_cjk.txt --encoding cp1252 --lossy|\\{\"encoding\":12,\"bytes\":[0-9]+,\"bom\":false,\"lineEnds\":\"crlf\",\"replaced\":1\\}"
    "UTF8HasMark|encode_cjk.txt --encoding utf8|\\{\"encoding\":4,\"bytes\":[0-9]+,\"bom\":true,\"lineEnds\":\"lf\",\"replaced\":0\\}"
    "UTF16HasMark|encode_cjk.txt --encoding utf16|\\{\"encoding\":10,\"bytes\":[0-9]+,\"bom\":true,\"lineEnds\":\"lf\",\"replaced\":0\\}"
    "KeepsTheRemoteEncoding|encode_latin.txt --encoding utf8 --remote-encoding 30|\\{\"encoding\":30,[^}]*\"lineEnds\":\"cr\""
    "RemoteEncodingZeroIsNone|encode_latin.txt --encoding cp1252 --remote-encoding 0|\\{\"encoding\":12,"
    "KeepOffTakesTheChoice|encode_latin.txt --encoding macroman --remote-encoding 12 --keep-encoding no|\\{\"encoding\":30,")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  list(GET parts 2 match)
  separate_arguments(args)
  add_test(NAME velmora.textEncode${name} COMMAND velmora ${ENML_HOME} text encode ${ENML_DATA}/${args} --json)
  set_tests_properties(velmora.textEncode${name} PROPERTIES PASS_REGULAR_EXPRESSION "${match}")
endforeach()
add_test(NAME velmora.textEncodeWritesMacRomanBytes COMMAND sh -c
  "$<TARGET_FILE:velmora> --home ${CMAKE_CURRENT_BINARY_DIR}/enml-home text encode ${ENML_DATA}/encode_latin.txt --encoding macroman -o ${ENML_OUT}.macroman && cmp ${ENML_OUT}.macroman ${ENML_DATA}/encode_latin_macroman.bin")
