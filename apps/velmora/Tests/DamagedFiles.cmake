# Files damaged on the disk or cut short in the store, and documents that hold
# what a strict reader would not expect: each session ends with an answer or a
# refusal in one line, never a crash, and keeps what can be kept.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(damaged_work ${CMAKE_CURRENT_BINARY_DIR}/damaged-files)

# The dictionary's mapped files with one bit flipped and their dates kept.
add_test(NAME velmora.damaged.wordFiles
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/damaged-word-files.sh $<TARGET_FILE:velmora> ${damaged_work}/word-files
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/lookup_words.txt ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/lookup_thesaurus.dat)
set_tests_properties(velmora.damaged.wordFiles PROPERTIES PASS_REGULAR_EXPRESSION "damaged word files passed" TIMEOUT 900
  ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")

# DOCX documents whose XML is more than twice their text, made at test time:
# the text limit is charged with the text, not with the tags around it.
add_test(NAME velmora.damaged.docxLongText
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/Tests/docx_long_text.py $<TARGET_FILE:velmora> ${damaged_work}/docx-long-text)
set_tests_properties(velmora.damaged.docxLongText PROPERTIES PASS_REGULAR_EXPRESSION "long DOCX texts passed" TIMEOUT 900
  RESOURCE_LOCK velmora-hostile-files)

# Empty elements closed with a blank before "/>" (valid XML, as some
# converters write every one): list numbers and bullets, the note reference
# in the text, the line break and the tab as with "/>".
set(damaged_blank_closed_text
  "Steps, with a note\\(↦1\\) and the text after it\\.\n\n1\\. Open the file\n\t1\\. Read it\n2\\. Close the file\n\nThings:\n\n• a pen\n• a book\n\nThe end\\.\nSigned\tA\\.\n\n\\(↦1\\)The note itself\\.\n")
add_test(NAME velmora.damaged.docxBlankClosedTagsExtract
  COMMAND velmora --home ${damaged_work}/home extract ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/blank_closed_tags.docx)
add_test(NAME velmora.damaged.docxBlankClosedTagsConvert
  COMMAND velmora --home ${damaged_work}/home convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/blank_closed_tags.docx --to txt)
# (The text file starts with a byte-order mark.)
set_tests_properties(velmora.damaged.docxBlankClosedTagsExtract PROPERTIES PASS_REGULAR_EXPRESSION "^${damaged_blank_closed_text}")
set_tests_properties(velmora.damaged.docxBlankClosedTagsConvert PROPERTIES PASS_REGULAR_EXPRESSION "${damaged_blank_closed_text}")

# A store that lost the pieces of a page's large text: the page says so and
# offers the backup copy, which brings the text back.
add_test(NAME velmora.damaged.storeLostPieces
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/damaged-store.sh $<TARGET_FILE:velmora> ${damaged_work}/store-lost-pieces)
set_tests_properties(velmora.damaged.storeLostPieces PROPERTIES PASS_REGULAR_EXPRESSION "damaged store passed" TIMEOUT 600)
