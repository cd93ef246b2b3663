# End-to-end checks of velmora preview: each kind of document on the preview
# page, a book of three chapters, and the info panel of a broken book. The
# page is the app's: it shows the document's own copy (an HTML file is
# loaded from the copy in Auto-Backups), and the copy leaves with the page.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(preview_home ${CMAKE_CURRENT_BINARY_DIR}/preview-home)
set(preview_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/preview)
set(preview_chapters ${PROJECT_SOURCE_DIR}/Formats/Tests/data/epub)
set(preview_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${preview_home}"
  "setTitle|velmora --home ${preview_home} epub metadata set MetaData_Title Three"
  "setLanguage|velmora --home ${preview_home} epub metadata set MetaData_Language English"
  "setIdentifier|velmora --home ${preview_home} epub metadata set MetaData_Identifier https://example.org/three"
  "packBook|velmora --home ${preview_home} epub pack --chapter One=${preview_chapters}/chapter-one.xhtml --chapter Two=${preview_chapters}/chapter-two.xhtml --chapter Three=${preview_chapters}/chapter-one.xhtml -o ${preview_home}/Documents/three.epub"
  "pdf|velmora --home ${preview_home} preview ${preview_data}/tiny.pdf"
  "html|velmora --home ${preview_home} preview ${preview_data}/page.html --json"
  "png|velmora --home ${preview_home} preview ${preview_data}/dot.png"
  "mp3|velmora --home ${preview_home} preview ${preview_data}/tone.mp3"
  "book|velmora --home ${preview_home} preview three.epub --json"
  "brokenBook|velmora --home ${preview_home} preview ${preview_data}/broken.epub"
  "missing|velmora --home ${preview_home} preview ${preview_data}/missing.pdf"
  "noCopiesLeft|find ${preview_home}/Documents -name .velmora-preview-*"
  "noBooksLeft|find ${preview_home}/tmp -mindepth 2 -path *openEpubs*"
  "noBackupsLeft|find ${preview_home}/Documents -path *Auto-Backups* -type f"
  "noPagesLeft|velmora --home ${preview_home} pages")
velmora_session(preview ${preview_steps})
set_tests_properties(velmora.preview.pdf PROPERTIES PASS_REGULAR_EXPRESSION "kind: pdf\nurl: file://[^\n]*\nframes: 0\n")
set_tests_properties(velmora.preview.html PROPERTIES PASS_REGULAR_EXPRESSION
  "\"failed\": false,\n  \"frames\": 0,\n  \"history\": \\[\\],\n  \"info\": null,\n  \"kind\": \"local\",\n  \"offset\": \\{[^}]*\\},\n  \"opened\": \\[\\],\n  \"url\": \"file://[^\"]*/Documents/Auto-Backups/[^\"/]*\\.html\"")
set_tests_properties(velmora.preview.png PROPERTIES PASS_REGULAR_EXPRESSION "kind: image\nurl: about:blank\n")
set_tests_properties(velmora.preview.mp3 PROPERTIES PASS_REGULAR_EXPRESSION "kind: media\nurl: about:blank\n")
set_tests_properties(velmora.preview.book PROPERTIES PASS_REGULAR_EXPRESSION
  "\"failed\": false,\n  \"frames\": 3,\n  \"history\": \\[\\],\n  \"info\": null,\n  \"kind\": \"epub\"")
set_tests_properties(velmora.preview.brokenBook PROPERTIES PASS_REGULAR_EXPRESSION
  "kind: failed\nurl: thisshallfail\nframes: 0\ntitle: broken.epub\nstorage: [^\n]+\npath: /[^\n]*broken.epub\ncreated: [^-\n][^\n]*\nmodified: [^\n]+\nsize: 15 bytes\n")
set_tests_properties(velmora.preview.missing PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.preview.noCopiesLeft velmora.preview.noBooksLeft velmora.preview.noBackupsLeft PROPERTIES FAIL_REGULAR_EXPRESSION ".")
# The runs' preview pages left the store: only the start page is listed.
set_tests_properties(velmora.preview.noPagesLeft PROPERTIES FAIL_REGULAR_EXPRESSION "\\.(pdf|html|png|mp3|epub)")
# The loaders' log lines would mix with the report.
set_tests_properties(velmora.preview.pdf velmora.preview.html velmora.preview.png velmora.preview.mp3 velmora.preview.book
  velmora.preview.brokenBook velmora.preview.packBook PROPERTIES ENVIRONMENT VELMORA_LOG=0)
# A scripted reading session in a book whose first chapter links into the
# others, to the web and to a script; and the start page offline (a closed
# port, the unreachable build setting) and online through a loopback server,
# in English and in German. A home of its own: the two groups run in parallel.
set(preview_navigation_home ${CMAKE_CURRENT_BINARY_DIR}/preview-navigation-home)
set(preview_serve "$<TARGET_FILE:velmora-loopback-serve> -- $<TARGET_FILE:velmora> --home ${preview_navigation_home}")
set(preview_session_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${preview_navigation_home}"
  "setTitle|velmora --home ${preview_navigation_home} epub metadata set MetaData_Title Linked"
  "setLanguage|velmora --home ${preview_navigation_home} epub metadata set MetaData_Language English"
  "setIdentifier|velmora --home ${preview_navigation_home} epub metadata set MetaData_Identifier https://example.org/linked"
  "packLinked|velmora --home ${preview_navigation_home} epub pack --chapter Links=${preview_data}/links-one.xhtml --chapter Target=${preview_data}/links-two.xhtml --chapter Third=${preview_data}/links-three.xhtml -o ${preview_navigation_home}/Documents/linked.epub"
  "bookSteps|velmora --home ${preview_navigation_home} preview linked.epub --steps ${preview_data}/book-steps.txt --json"
  "badStep|velmora --home ${preview_navigation_home} preview linked.epub --steps ${preview_data}/links-one.xhtml"
  "startClosedPort|velmora --home ${preview_navigation_home} preview --start --server http://127.0.0.1:1/ --json"
  "startDefault|velmora --home ${preview_navigation_home} preview --start"
  "startOnline|${preview_serve} preview --start --server {url}/ --json"
  "startGerman|${preview_serve} preview --start --language DE --server {url}/"
  "startLink|velmora --home ${preview_navigation_home} preview --start --server http://127.0.0.1:1/ --steps ${preview_data}/start-steps.txt --json")
velmora_session(previewNavigation ${preview_session_steps})
set_tests_properties(velmora.previewNavigation.bookSteps PROPERTIES PASS_REGULAR_EXPRESSION
  "\"browser\": \\[\n    \"https://example.org/more\"\n  \\],\n  \"failed\": false,\n  \"frames\": 3,\n  \"history\": \\[\n    40\\.0\n  \\],\n  \"info\": null,\n  \"kind\": \"epub\",\n  \"offset\": \\{\n    \"x\": 0\\.0,\n    \"y\": [1-9][0-9]+")
set_tests_properties(velmora.previewNavigation.badStep PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.previewNavigation.startClosedPort PROPERTIES PASS_REGULAR_EXPRESSION
  "\"kind\": \"start\",\n  \"label\": \"Start page\",\n  \"offset\": \\{[^}]*\\},\n  \"online\": false,\n  \"opened\": \\[\\],\n  \"page\": \"VLNStart__EN.html\"")
set_tests_properties(velmora.previewNavigation.startDefault PROPERTIES PASS_REGULAR_EXPRESSION
  "kind: start\npage: VLNStart__EN.html\nonline: false\nlabel: Start page\n")
set_tests_properties(velmora.previewNavigation.startOnline PROPERTIES PASS_REGULAR_EXPRESSION
  "\"kind\": \"start\",\n  \"label\": \"Start page\",\n  \"offset\": \\{[^}]*\\},\n  \"online\": true,\n  \"opened\": \\[\\],\n  \"page\": \"VLNStart__EN.html\",\n  \"url\": \"http://127\\.0\\.0\\.1:[0-9]+/apps/vln/VLNStart__EN.html\"")
set_tests_properties(velmora.previewNavigation.startGerman PROPERTIES PASS_REGULAR_EXPRESSION
  "kind: start\npage: VLNStart__DE.html\nonline: true\nlabel: Startseite\n")
set_tests_properties(velmora.previewNavigation.startLink PROPERTIES PASS_REGULAR_EXPRESSION
  "\"browser\": \\[\n    \"https://social.example.com/velmora\"\n  \\]")
set_tests_properties(velmora.previewNavigation.packLinked velmora.previewNavigation.bookSteps velmora.previewNavigation.startClosedPort
  velmora.previewNavigation.startDefault velmora.previewNavigation.startOnline velmora.previewNavigation.startGerman
  velmora.previewNavigation.startLink PROPERTIES ENVIRONMENT VELMORA_LOG=0)
