# End-to-end checks of velmora share: the menu of a text and a preview page,
# copy, Export File per format, the EPUB metadata driven by a script, and Save
# As rebinding a text page, all against the local storage.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(share_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share)
set(share_home ${CMAKE_CURRENT_BINARY_DIR}/share-home)
set(share_docs ${share_home}/Documents)
set(share_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${share_home}"
  "mkdir|velmora --home ${share_home} storage mkdir Work"
  "putLetter|velmora --home ${share_home} storage put ${share_data}/letter.txt Work/letter.txt"
  "putScan|velmora --home ${share_home} storage put ${share_data}/scan.pdf scan.pdf"
  "menuText|velmora --home ${share_home} share menu Work/letter.txt --json"
  "menuPreview|velmora --home ${share_home} share menu scan.pdf"
  "copy|velmora --home ${share_home} share copy Work/letter.txt"
  "exportTxt|velmora --home ${share_home} share export Work/letter.txt --format txt --dest letter-copy"
  "exportTxtBytes|${CMAKE_COMMAND} -E compare_files ${share_data}/letter-utf8.txt ${share_docs}/letter-copy.txt"
  "exportHtml|velmora --home ${share_home} share export Work/letter.txt --format html --dest Work/letter.html --json"
  "exportMarkupRefused|velmora --home ${share_home} share export Work/letter.txt --format markup --dest letter-markup"
  "exportOutside|velmora --home ${share_home} share export Work/letter.txt --format txt --dest ../outside.txt"
  "exportNoFolder|velmora --home ${share_home} share export Work/letter.txt --format txt --dest Missing/x.txt"
  "exportEpubMissing|velmora --home ${share_home} share export Work/letter.txt --format epub --dest book-missing"
  "exportEpub|velmora --home ${share_home} share export Work/letter.txt --format epub --dest book --script ${share_data}/epub-metadata.steps"
  "exportPdf|velmora --home ${share_home} share export Work/letter.txt --format pdf --dest letter.pdf"
  "exportPreviewRefused|velmora --home ${share_home} share export scan.pdf --format txt --dest scan.txt"
  "saveAsPreview|velmora --home ${share_home} share save-as scan.pdf --dest scan-copy"
  "saveAsPreviewBytes|${CMAKE_COMMAND} -E compare_files ${share_data}/scan.pdf ${share_docs}/scan-copy.pdf"
  "saveAs|velmora --home ${share_home} share save-as Work/letter.txt --dest Work/letter2"
  "pagesAfterSaveAs|velmora --home ${share_home} pages"
  "listing|velmora --home ${share_home} storage ls")
velmora_quiet_session(share ${share_steps})
set_tests_properties(velmora.share.menuText PROPERTIES PASS_REGULAR_EXPRESSION
  "\"title\": \"Save As\",\n *\"subtitle\": \"Save the text under a new name\",\n *\"enabled\": true.*\"title\": \"E-mail\",\n *\"subtitle\": \"No mail account set up\",\n *\"enabled\": false")
set_tests_properties(velmora.share.menuPreview PROPERTIES PASS_REGULAR_EXPRESSION
  "  Save As: Save a copy of the file\n  \\(off\\) Export File: Not available for this file\n")
set_tests_properties(velmora.share.copy PROPERTIES PASS_REGULAR_EXPRESSION "^Dear reader,\nthis letter leaves the app.\n")
set_tests_properties(velmora.share.exportTxt PROPERTIES PASS_REGULAR_EXPRESSION "^letter-copy.txt\n$")
set_tests_properties(velmora.share.exportHtml PROPERTIES PASS_REGULAR_EXPRESSION "\"path\":\"Work/letter.html\"")
set_tests_properties(velmora.share.exportEpub PROPERTIES PASS_REGULAR_EXPRESSION "^book.epub\n$")
set_tests_properties(velmora.share.exportPdf PROPERTIES PASS_REGULAR_EXPRESSION "^letter.pdf\n$")
set_tests_properties(velmora.share.saveAsPreview PROPERTIES PASS_REGULAR_EXPRESSION "^scan-copy.pdf\n$")
set_tests_properties(velmora.share.saveAs PROPERTIES PASS_REGULAR_EXPRESSION "^Work/letter2.txt\nbound: letter2.txt \\(local:/Work/letter2.txt\\)\n$")
set_tests_properties(velmora.share.pagesAfterSaveAs PROPERTIES PASS_REGULAR_EXPRESSION "letter2.txt\tDXStorageTypeLocal\tWork/letter2.txt")
# Refused: nothing is written (the listing shows none of these names).
set_tests_properties(velmora.share.exportMarkupRefused velmora.share.exportOutside velmora.share.exportNoFolder
  velmora.share.exportEpubMissing velmora.share.exportPreviewRefused PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.share.listing PROPERTIES FAIL_REGULAR_EXPRESSION "outside|book-missing|letter-markup|scan.txt|Missing")
# Save As and Export to the cloud drive, signed out and in.
add_test(NAME velmora.share.icloud
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/share-icloud.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/share-icloud-home)
set_tests_properties(velmora.share.icloud PROPERTIES PASS_REGULAR_EXPRESSION "share icloud passed" ENVIRONMENT "VELMORA_LOG=0")
