# End-to-end checks of velmora epub: the stored metadata and packed books.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(epub_home ${CMAKE_CURRENT_BINARY_DIR}/epub-home)
set(epub_data ${PROJECT_SOURCE_DIR}/Formats/Tests/data/epub)
set(epub_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${epub_home}"
  "showEmpty|velmora --home ${epub_home} epub metadata"
  "packWithoutMetadata|velmora --home ${epub_home} epub pack --chapter One=${epub_data}/chapter-one.xhtml -o ${epub_home}/none.epub"
  "setTitle|velmora --home ${epub_home} epub metadata set MetaData_Title Stories"
  "setLanguageName|velmora --home ${epub_home} epub metadata set MetaData_Language German"
  "setIdentifier|velmora --home ${epub_home} epub metadata set MetaData_Identifier https://example.org/stories"
  "setCreator|velmora --home ${epub_home} epub metadata set MetaData_Creator Ann"
  "enableCreator|velmora --home ${epub_home} epub metadata enable MetaData_Creator"
  "setDate|velmora --home ${epub_home} epub metadata set MetaData_Date 2026-03-01"
  "enableDate|velmora --home ${epub_home} epub metadata enable MetaData_Date"
  "setBadDate|velmora --home ${epub_home} epub metadata set MetaData_Date 1.3.2026"
  "setUnknownKey|velmora --home ${epub_home} epub metadata set MetaData_Colour blue"
  "setUnknownLanguage|velmora --home ${epub_home} epub metadata set MetaData_Language Klingonish"
  "setSubject|velmora --home ${epub_home} epub metadata set MetaData_Subject Tales"
  "unsetSubject|velmora --home ${epub_home} epub metadata unset MetaData_Subject"
  "show|velmora --home ${epub_home} epub metadata"
  "showJson|velmora --home ${epub_home} epub metadata --json"
  "pack|velmora --home ${epub_home} epub pack --front-cover Cover=${epub_data}/chapter-two.xhtml --chapter One=${epub_data}/chapter-one.xhtml --chapter Two=${epub_data}/chapter-two.xhtml --cover ${epub_data}/cover.png -o ${epub_home}/stories.epub"
  "packJson|velmora --home ${epub_home} epub pack --chapter One=${epub_data}/chapter-one.xhtml -o ${epub_home}/one --json"
  "packCoverNoPicture|velmora --home ${epub_home} epub pack --chapter One=${epub_data}/chapter-one.xhtml --cover ${epub_data}/chapter-one.xhtml -o ${epub_home}/plain.epub"
  "packIntoMissingFolder|velmora --home ${epub_home} epub pack --chapter One=${epub_data}/chapter-one.xhtml -o ${epub_home}/missing/book.epub"
  "noFolderMade|test ! -e ${epub_home}/missing"
  "convertToBook|velmora --home ${epub_home} convert ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/html_sample.html --to epub -o ${epub_home}/converted.epub --title Converted"
  "info|velmora --home ${epub_home} epub info ${epub_home}/converted.epub"
  "infoJson|velmora --home ${epub_home} epub info ${epub_home}/converted.epub --json"
  "infoViewOnly|velmora --home ${epub_home} epub info --view-only ${epub_home}/converted.epub"
  "infoNotABook|velmora --home ${epub_home} epub info ${epub_data}/chapter-one.xhtml"
  "convertBack|velmora --home ${epub_home} convert ${epub_home}/converted.epub --to markup"
  "noWorkingFilesLeft|find ${epub_home}/tmp -mindepth 1")
velmora_session(epub ${epub_steps})
set_tests_properties(velmora.epub.showEmpty PROPERTIES PASS_REGULAR_EXPRESSION "MetaData_Title =\nMetaData_Language =\n")
set_tests_properties(velmora.epub.noWorkingFilesLeft PROPERTIES FAIL_REGULAR_EXPRESSION ".")
# The writer's log lines would mix with the listed entries.
set_tests_properties(velmora.epub.pack velmora.epub.packJson velmora.epub.packCoverNoPicture velmora.epub.info
  velmora.epub.infoJson velmora.epub.infoViewOnly velmora.epub.convertBack PROPERTIES ENVIRONMENT VELMORA_LOG=0)
# The converted book: its title replaced, its metadata read back, chapters
# with their unpacked paths; a file that is no book exits 1 with the reader's error.
set_tests_properties(velmora.epub.info PROPERTIES PASS_REGULAR_EXPRESSION
  "MetaData_Title = Converted\n.*chapter [^\n]*\t[^\n]*/openEpubs/[^\n]*/OEBPS/Chapter-1.html\n.*cover none")
set_tests_properties(velmora.epub.infoJson PROPERTIES PASS_REGULAR_EXPRESSION "\"MetaData_Language\": \"de\".*\"chapters\": \\[.*\"cover\": false")
set_tests_properties(velmora.epub.infoViewOnly PROPERTIES FAIL_REGULAR_EXPRESSION "MetaData_Title")
set_tests_properties(velmora.epub.infoNotABook PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.epub.convertBack PROPERTIES PASS_REGULAR_EXPRESSION "Plain \\*\\*bold\\*\\*")
set_tests_properties(velmora.epub.packWithoutMetadata velmora.epub.setBadDate velmora.epub.setUnknownKey
  velmora.epub.setUnknownLanguage velmora.epub.packIntoMissingFolder PROPERTIES WILL_FAIL TRUE)
# The display name is stored as its code; dates read back as they were given.
set_tests_properties(velmora.epub.show PROPERTIES PASS_REGULAR_EXPRESSION
  "MetaData_Language = de \\(German\\)\n.*MetaData_Creator = Ann \\[enabled\\]\nMetaData_Subject = \\[disabled\\]\n.*MetaData_Date = 2026-03-01 \\[enabled\\]")
set_tests_properties(velmora.epub.showJson PROPERTIES PASS_REGULAR_EXPRESSION "\"languageCode\": \"de\"")
set_tests_properties(velmora.epub.pack PROPERTIES PASS_REGULAR_EXPRESSION
  "^mimetype\nOEBPS/FrontCoverPage.html\nOEBPS/Chapter-1.html\nOEBPS/Chapter-2.html\nOEBPS/assets/cover.png\ntoc.ncx\nbook.opf\nMETA-INF/container.xml\n$")
set_tests_properties(velmora.epub.packJson PROPERTIES PASS_REGULAR_EXPRESSION "\"file\": \"[^\"]*/one.epub\"")
set_tests_properties(velmora.epub.packCoverNoPicture PROPERTIES PASS_REGULAR_EXPRESSION "OEBPS/Chapter-1.html\ntoc.ncx\n")
# The packed book passes the EPUB checker (Debian ships it as a Java archive).
if(EXISTS /usr/share/java/epubcheck.jar)
  add_test(NAME velmora.epub.packedBookIsValid COMMAND java -jar /usr/share/java/epubcheck.jar ${epub_home}/stories.epub)
  set_tests_properties(velmora.epub.packedBookIsValid PROPERTIES DEPENDS velmora.epub.pack
    RESOURCE_LOCK velmora-epub-home FAIL_REGULAR_EXPRESSION "ERROR")
endif()
if(EXISTS /usr/share/java/epubcheck.jar)
  add_test(NAME velmora.epub.convertedBookIsValid COMMAND java -jar /usr/share/java/epubcheck.jar ${epub_home}/converted.epub)
  set_tests_properties(velmora.epub.convertedBookIsValid PROPERTIES DEPENDS velmora.epub.convertToBook
    RESOURCE_LOCK velmora-epub-home FAIL_REGULAR_EXPRESSION "ERROR")
endif()
# Hostile books: skipped entries and references, failed loads, nothing
# written outside the unpacking folder.
add_test(NAME velmora.epub.hostileBooks
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/epub-hostile-books.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/epub-books-home ${epub_data}/make-books.py)
# Metadata as a user may type it makes a valid book; a failed pack keeps the earlier one.
add_test(NAME velmora.epub.hostileMetadata
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/epub-hostile.sh $<TARGET_FILE:velmora>
          ${CMAKE_CURRENT_BINARY_DIR}/epub-hostile-home ${epub_data}/chapter-one.xhtml)
